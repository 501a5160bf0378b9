// The door directory's files checked for the door's user: each file it
// cannot use named with its owner, mode and what the door goes without.
#include "door_core/door_files.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using platform::FileAccess;

// The files the lookup knows; any other path does not exist.
std::map<std::string, FileAccess> files;

FileAccess Lookup(const std::string& path) {
  // Uses find and not the index operator, which would add the unknown path to the map. A default
  // FileAccess stands for a file that does not exist.
  auto found = files.find(path);
  return found == files.end() ? FileAccess{} : found->second;
}

// The three flags say that the file exists, can be read and can be written by the door's user; the
// owner and the mode are there for the message.
const FileAccess kUsable{true, true, true, "bbs", 0644};
const FileAccess kRootsFile{true, true, false, "root", 0644};
const FileAccess kRootsDirectory{true, true, false, "root", 0755};
const FileAccess kUnreadable{true, false, false, "root", 0600};

// The log file itself is judged if it exists, otherwise the directory in which it would be made. A
// missing master.dat or temp is no problem, and without a log path a directory that cannot be
// written is not mentioned. Files that cannot be read are named before those that cannot be
// written, and a file that can be neither is named once, as unreadable.
TEST(DoorFiles, EachFileTheUserCannotUseIsNamedWithItsOwnerModeAndConsequence) {
  const struct {
    const char* name;
    std::map<std::string, FileAccess> files;
    std::string log;
    std::string told;
  } cases[] = {
      {"all usable",
       {{"/d", kUsable}, {"/d/master.dat", kUsable}, {"/d/temp", kUsable}, {"/d/dinoro.log", kUsable}},
       "/d/dinoro.log",
       ""},
      {"a log yet to be made in a writable directory, no master.dat, no temp", {{"/d", kUsable}}, "/d/dinoro.log", ""},
      {"no log at all", {{"/d", kRootsDirectory}}, "", ""},
      {"all root's",
       {{"/d", kRootsDirectory}, {"/d/master.dat", kRootsFile}, {"/d/temp", kRootsDirectory}},
       "/d/dinoro.log",
       "the door's user bbs (uid 1001) cannot write /d/master.dat (owned by root, mode 0644; the door shows no "
       "restaurants), /d/temp (owned by root, mode 0755; no packet is unpacked or sent), /d (owned by root, mode "
       "0755; no sysop's log). Give master.dat, temp/ and dinoro.log in the door directory to that user."},
      {"master.dat unreadable, a log of root's",
       {{"/d", kRootsDirectory}, {"/d/master.dat", kUnreadable}, {"/d/dinoro.log", kRootsFile}},
       "/d/dinoro.log",
       "the door's user bbs (uid 1001) cannot read /d/master.dat (owned by root, mode 0600; the door shows no "
       "restaurants) nor write /d/dinoro.log (owned by root, mode 0644; no sysop's log). Give master.dat, temp/ "
       "and dinoro.log in the door directory to that user."},
      {"the log elsewhere, its directory root's",
       {{"/d", kUsable}, {"/var/log", kRootsDirectory}},
       "/var/log/dinoro.log",
       "the door's user bbs (uid 1001) cannot write /var/log (owned by root, mode 0755; no sysop's log). Give "
       "master.dat, temp/ and dinoro.log in the door directory to that user."},
  };
  for (const auto& c : cases) {
    // The lookup is a plain function without state of its own, so each case hands it its files
    // through the global map.
    files = c.files;
    EXPECT_EQ(door::DoorFilesProblems("/d", c.log, "bbs (uid 1001)", &Lookup), c.told) << c.name;
  }
}

}  // namespace
