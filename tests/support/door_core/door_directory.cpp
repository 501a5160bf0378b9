// Test support: the door directory fixture and its fake outside programs.
#include "tests/support/door_core/door_directory.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "data/restaurant_table.hpp"
#include "door_core/work_directory.hpp"
#include "toolkit/control/door_control.hpp"

namespace test_support {

namespace fs = std::filesystem;

// A name longer than its field is cut, because the copy stops one byte short of the field's end.
data::RestaurantRecord MakeRestaurant(const char* name, uint16_t food, uint16_t seating, uint16_t smoking,
                                      uint16_t price, uint16_t attire, const char* packet, int32_t expiry) {
  data::RestaurantRecord record;
  std::strncpy(record.Name, name, sizeof record.Name - 1);
  record.FoodType = food;
  record.SeatingSize = seating;
  record.Smoking = smoking;
  record.PriceRange = price;
  record.Attire = attire;
  record.ListingExpiry = expiry;
  std::memcpy(record.PhoneNumber, "5551234567", sizeof record.PhoneNumber);
  // The packet name fills its field with no end mark when it is 8 letters long.
  std::memcpy(record.PacketName, packet, strnlen(packet, sizeof record.PacketName));
  return record;
}

// Joins the encoded records in list order with no header or separator, so an empty list gives an
// empty string.
std::string MasterBytes(const std::vector<data::RestaurantRecord>& records) {
  std::string bytes;
  for (const data::RestaurantRecord& record : records) {
    const data::RecordBytes encoded = data::EncodeRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

DoorDirectory::DoorDirectory(uint16_t node) : node_(node) {
  // The path is made canonical so that it holds no symbolic links.
  root_ = fs::canonical(scratch_.path()).string();
  fs::create_directory(root_ + "/temp");
  fs::create_directory(root_ + "/packet");
  fs::create_directory(root_ + "/fakebin");
  const char* path = std::getenv("PATH");
  saved_path_ = path != nullptr ? path : "";
  // Putting fakebin first lets a fake program hide a real one of the same name, while everything
  // else is still found on the old path.
  setenv("PATH", (root_ + "/fakebin:" + saved_path_).c_str(), 1);
  inside_.emplace(root_);
  DoorControl.NodeNumber = node;
  door::CreateWorkDirectory();
  data::RestaurantCount = 0;
  data::MatchCount = 0;
  data::CurrentRestaurant = 0;
}

DoorDirectory::~DoorDirectory() {
  // Leaves root_ before the members are destroyed, scratch_ among them.
  inside_.reset();
  setenv("PATH", saved_path_.c_str(), 1);
  data::RestaurantCount = 0;
  data::MatchCount = 0;
  data::CurrentRestaurant = 0;
}

// Goes through a real master.dat, so the records pass through the encoder and the loader rather
// than being set in memory.
void DoorDirectory::LoadRestaurants(const std::vector<data::RestaurantRecord>& records) {
  WriteFile(Path("master.dat"), MasterBytes(records));
  data::LoadRestaurants();
}

// The script records its name, arguments and directory before it runs the body, so a body that
// exits early still leaves both files. Called as `rz -q "a b"`, it writes rz, -q and a b on three
// lines; each run overwrites the last.
void DoorDirectory::InstallProgram(const std::string& name, const std::string& body) {
  const std::string script = root_ + "/fakebin/" + name;
  WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > '" + Path(name + ".args") + "'\npwd > '" +
                        Path(name + ".cwd") + "'\n" + body + "\n");
  chmod(script.c_str(), 0755);
}

std::string DoorDirectory::ArgumentsOf(const std::string& name) const { return ReadFile(Path(name + ".args")); }

std::string DoorDirectory::WorkingDirectoryOf(const std::string& name) const { return ReadFile(Path(name + ".cwd")); }

// Only builds the path: node 3 and "x" give temp/3/x under root_.
std::string DoorDirectory::Work(const std::string& name) const {
  return root_ + "/temp/" + std::to_string(node_) + "/" + name;
}

}  // namespace test_support
