// The per-node work directory. Uses the platform's directory services only,
// and deletes nothing outside the work directory: a work directory that is
// a link (or no directory at all) is never entered, filled or emptied.
#include "door_core/work_directory.hpp"

#include <cstdio>
#include <string>

#include "platform/directory_search.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/startup/door_control.hpp"

namespace door {

char WorkDirectory[13] = "";

namespace {

// Absolute native paths fixed at start-up.
std::string door_directory;
std::string work_directory_path;

// Tells the sysop (on standard error and in the log) that the work
// directory is refused, and why nothing of the packets will appear.
void ReportForeignWorkDirectory() {
  std::fprintf(stderr,
               "%s: %s is a link or not a directory; no packet is unpacked into it and nothing in it is "
               "deleted. Replace it with a directory of its own.\n",
               DoorControl.ProgramName, work_directory_path.c_str());
  std::fflush(stderr);
  DoorLog("problem: %s is a link or not a directory; no packet is unpacked into it", work_directory_path.c_str());
}

}  // namespace

// Builds the work directory's name and path and creates its last level.
void CreateWorkDirectory() {
  std::snprintf(WorkDirectory, sizeof WorkDirectory, ".\\temp\\%u", static_cast<unsigned>(DoorControl.NodeNumber));
  door_directory = platform::CurrentDirectory();
  std::string native = platform::NativePath(WorkDirectory);
  if (native.starts_with("./")) native.erase(0, 2);
  work_directory_path = door_directory + "/" + native;
  platform::MakeDirectory(work_directory_path);
  // A missing .\temp stays unreported; an entry of the node's name that is
  // not a directory of its own is something the sysop must fix.
  if (platform::RealDirectory(work_directory_path) == platform::Result::kNotPlainFile) ReportForeignWorkDirectory();
}

// True when the work directory is a directory itself, not a link.
bool WorkDirectoryUsable() {
  return !door_directory.empty() && platform::RealDirectory(work_directory_path) == platform::Result::kOk;
}

// Enters the work directory, deletes its plain files, returns to the door's directory.
void EmptyWorkDirectory() {
  if (door_directory.empty()) return;  // start-up has not fixed the paths yet
  // Entered only when it is no link, by its descriptor: the files deleted are
  // those of the directory checked.
  if (platform::ChangeDirectory(work_directory_path, platform::Links::kRefuse) == platform::Result::kOk) {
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
