// The per-node work directory. Uses the platform's directory services only,
// and deletes nothing outside the work directory.
#include "door/work_directory.hpp"

#include <cstdio>
#include <string>

#include "platform/directory_search.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_control.hpp"

namespace door {

char WorkDirectory[13] = "";

namespace {

// Absolute native paths fixed at start-up.
std::string door_directory;
std::string work_directory_path;

}  // namespace

// Builds the work directory's name and path and creates its last level.
void CreateWorkDirectory() {
  std::snprintf(WorkDirectory, sizeof WorkDirectory, ".\\temp\\%u", static_cast<unsigned>(DoorControl.NodeNumber));
  door_directory = platform::CurrentDirectory();
  work_directory_path = door_directory + "/" + platform::NativePath(WorkDirectory);
  platform::MakeDirectory(work_directory_path);
}

// Enters the work directory, deletes its plain files, returns to the door's directory.
void EmptyWorkDirectory() {
  if (door_directory.empty()) return;  // start-up has not fixed the paths yet
  if (platform::ChangeDirectory(work_directory_path) == platform::Result::kOk) {
    for (const std::string& name : platform::FindPlainFiles("*.*")) {
      // A file that cannot be deleted stays; the emptying goes on.
      platform::DeleteFile(name);
    }
  }
  platform::ChangeDirectory(door_directory);
}

// Before-exit hook.
void CleanUpOnExit() { EmptyWorkDirectory(); }

}  // namespace door
