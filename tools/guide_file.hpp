// The sysop's guide file: a readable JSON description of the restaurants,
// read into master.dat records with every problem named by restaurant and
// field. Reads the guide and looks at the screen files it names.
#pragma once

#include <string>
#include <vector>

#include "data/restaurant_record.hpp"

namespace tools {

struct GuideRestaurant {
  data::RestaurantRecord record;
  std::string screens_directory;  // where the five screens are
};

struct Guide {
  std::vector<GuideRestaurant> restaurants;
  std::string title_screen;      // dnr.ans
  std::string help_screen;       // help.ans
  std::string viewer_directory;  // the sysop's own offline viewer files; empty for none
};

// Reads the guide at path. Each problem found becomes one line of problems,
// naming the restaurant and the field; the guide is usable when none is
// found. Relative paths in the guide are taken from the guide's directory.
Guide ReadGuide(const std::string& path, std::vector<std::string>& problems);

// The stored packet name, up to 8 characters or its terminator.
std::string StoredPacketName(const data::RestaurantRecord& record);

// Text for the sysop's terminal (UTF-8) from code page 437 bytes.
std::string Cp437ToUtf8Text(const char* bytes, size_t length);

}  // namespace tools
