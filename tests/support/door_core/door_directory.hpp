// Test support: a door directory for one test, entered for its life, with
// .\temp, .\packet, the node's work directory, a master.dat built from
// records, and a directory of fake outside programs put first on PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/restaurant_record.hpp"
#include "tests/support/temp_directory.hpp"

namespace test_support {

// A record with the coded fields given and everything else plain; the listing
// lasts far into the future unless expiry is given.
data::RestaurantRecord MakeRestaurant(const char* name, uint16_t food, uint16_t seating = 1, uint16_t smoking = 2,
                                      uint16_t price = 1, uint16_t attire = 2, const char* packet = "PIZZA",
                                      int32_t expiry = 400000);

// The file bytes of the records, one after another.
std::string MasterBytes(const std::vector<data::RestaurantRecord>& records);

class DoorDirectory {
 public:
  // Creates the directory with temp\<node> and packet, enters it, builds the
  // work directory for the node (DoorControl.NodeNumber is set) and puts the
  // fake-program directory first on PATH.
  explicit DoorDirectory(uint16_t node = 3);
  ~DoorDirectory();
  DoorDirectory(const DoorDirectory&) = delete;
  DoorDirectory& operator=(const DoorDirectory&) = delete;

  // Writes master.dat from the records and loads it.
  void LoadRestaurants(const std::vector<data::RestaurantRecord>& records);

  // Installs a fake outside program (a shell script body) that records its
  // arguments, one per line, in <name>.args in the door directory and its
  // working directory in <name>.cwd, then runs the body.
  void InstallProgram(const std::string& name, const std::string& body = "exit 0");
  // The arguments the fake program was last run with, one per line; empty
  // when it never ran.
  std::string ArgumentsOf(const std::string& name) const;
  std::string WorkingDirectoryOf(const std::string& name) const;

  // The absolute path of an entry of the door directory, and of the work directory.
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string Work(const std::string& name) const;

 private:
  TempDirectory scratch_;
  std::string root_;
  uint16_t node_;
  std::string saved_path_;
  std::optional<CurrentDirectoryScope> inside_;
};

}  // namespace test_support
