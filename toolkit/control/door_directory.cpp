// The door directory: named on the command line or in the environment,
// entered once at start, with the start directory kept for the drop file.
#include "toolkit/control/door_directory.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace toolkit {
namespace {

// The -DOORDIR value, empty when none was given.
std::string& CommandLineDoorDirectory() {
  static std::string path;
  return path;
}

// The directory the door was started in, once it entered a door directory.
std::string& KeptStartDirectory() {
  static std::string path;
  return path;
}

// The door directory asked for: the command line's, else the environment's.
std::string NamedDoorDirectory() {
  if (!CommandLineDoorDirectory().empty()) return CommandLineDoorDirectory();
  const char* variable = std::getenv("DINORO_DIRECTORY");
  return variable != nullptr ? variable : "";
}

}  // namespace

void SetDoorDirectory(const char* path) { CommandLineDoorDirectory() = path; }

bool EnterDoorDirectory(std::string* failure) {
  const std::string directory = NamedDoorDirectory();
  if (directory.empty()) return true;
  std::error_code error;
  const std::filesystem::path start = std::filesystem::current_path(error);
  if (!error) std::filesystem::current_path(directory, error);
  if (error) {
    *failure = "Cannot enter the door directory " + directory + ": " + error.message() + ".";
    return false;
  }
  KeptStartDirectory() = start.string();
  return true;
}

void ResetDoorDirectory() {
  CommandLineDoorDirectory().clear();
  KeptStartDirectory().clear();
}

std::string FromStartDirectory(const std::string& path) {
  if (KeptStartDirectory().empty() || (!path.empty() && path.front() == '/')) return path;
  return path.empty() ? KeptStartDirectory() : KeptStartDirectory() + "/" + path;
}

}  // namespace toolkit
