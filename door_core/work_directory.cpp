// The per-node work directory. Uses the platform's directory services only,
// and deletes nothing outside the work directory: a work directory that is
// a link (or no directory at all) is never entered, filled or emptied.
#include "door_core/work_directory.hpp"

#include <cstdio>
#include <string>

#include "platform/directory_search.hpp"
#include "platform/exclusive_open.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"

namespace door {

char WorkDirectory[kWorkDirectorySize] = "";

namespace {

// Absolute native paths fixed at start-up.
std::string door_directory;
std::string work_directory_path;
// The lock that keeps the work directory this door's own, held from
// start-up to the end of the process; -1 when none is held.
int work_directory_lock = -1;
// False when every work directory of the node is held by another door: the
// door then has none, and unpacks into, packs from and empties nothing.
bool work_directory_owned = false;

// The letters that name a node's further work directories: temp\7b for
// the second live door on node 7, temp\7c for the third, up to temp\7z.
constexpr char kFirstFurtherLetter = 'b';
constexpr char kLastFurtherLetter = 'z';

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

// Tells the sysop (on standard error and in the log) that another live
// door holds the node's work directory, and which one this door took
// instead, or that it has none.
void ReportWorkDirectoryTaken(const std::string& first_name) {
  const unsigned node = DoorControl.NodeNumber;
  if (work_directory_owned) {
    std::fprintf(stderr, "%s: %s is in use by another door on node %u; this door uses %s of its own.\n",
                 DoorControl.ProgramName, first_name.c_str(), node, WorkDirectory);
    DoorLog("work directory %s is in use by another door; this door uses %s", first_name.c_str(), WorkDirectory);
  } else {
    std::fprintf(stderr,
                 "%s: every work directory of node %u (%s to %sz) is in use by other doors; this door unpacks no "
                 "packet.\n",
                 DoorControl.ProgramName, node, first_name.c_str(), first_name.c_str());
    DoorLog("problem: every work directory from %s to %sz is in use by other doors; no packet is unpacked",
            first_name.c_str(), first_name.c_str());
  }
  std::fflush(stderr);
}

// Names WorkDirectory ".\temp\" and the node number, followed by the letter
// when it is not 0, and fixes its absolute path.
void NameWorkDirectory(char letter) {
  const unsigned node = DoorControl.NodeNumber;
  if (letter == 0) {
    std::snprintf(WorkDirectory, sizeof WorkDirectory, ".\\temp\\%u", node);
  } else {
    std::snprintf(WorkDirectory, sizeof WorkDirectory, ".\\temp\\%u%c", node, letter);
  }
  std::string native = platform::NativePath(WorkDirectory);
  if (native.starts_with("./")) native.erase(0, 2);
  work_directory_path = door_directory + "/" + native;
}

// Creates the named work directory's last level and tries its lock once.
// False only when another live door holds it; any other failure leaves the
// directory as it is found (a missing .\temp stays unreported).
bool TakeWorkDirectory() {
  // Most starts find it made already; whether it can be used the lock tells.
  (void)platform::MakeDirectory(work_directory_path);
  const platform::DirectoryLock lock = platform::LockDirectory(work_directory_path);
  if (lock.result == platform::Result::kAccessDenied) return false;
  work_directory_lock = lock.handle;
  return true;
}

}  // namespace

// Builds the work directory's name and path, creates its last level and
// takes it under the lock: the node's own, or the first free further one.
void CreateWorkDirectory() {
  platform::ReleaseDirectoryLock(work_directory_lock);  // a second start in one process
  work_directory_lock = -1;
  door_directory = platform::CurrentDirectory();
  NameWorkDirectory(0);
  const std::string first_name = WorkDirectory;
  work_directory_owned = TakeWorkDirectory();
  for (char letter = kFirstFurtherLetter; !work_directory_owned && letter <= kLastFurtherLetter; ++letter) {
    NameWorkDirectory(letter);
    work_directory_owned = TakeWorkDirectory();
  }
  if (first_name != WorkDirectory || !work_directory_owned) ReportWorkDirectoryTaken(first_name);
  // An entry of the node's name that is not a directory of its own is
  // something the sysop must fix.
  if (platform::RealDirectory(work_directory_path) == platform::Result::kNotPlainFile) ReportForeignWorkDirectory();
}

// True when the work directory is this door's and a directory itself, not a link.
bool WorkDirectoryUsable() {
  return !door_directory.empty() && work_directory_owned &&
         platform::RealDirectory(work_directory_path) == platform::Result::kOk;
}

// Enters the work directory, deletes its plain files, returns to the door's directory.
void EmptyWorkDirectory() {
  if (door_directory.empty()) return;  // start-up has not fixed the paths yet
  if (!work_directory_owned) return;   // every one is another door's
  // Entered only when it is no link, by its descriptor: the files deleted are
  // those of the directory checked.
  if (platform::ChangeDirectory(work_directory_path, platform::Links::kRefuse) == platform::Result::kOk) {
    for (const std::string& name : platform::FindPlainFiles("*.*")) {
      // A file that cannot be deleted stays; the emptying goes on.
      (void)platform::DeleteFile(name);
    }
  }
  ReturnToDoorDirectory();
}

void ReturnToDoorDirectory() {
  if (platform::ChangeDirectory(door_directory) != platform::Result::kOk) {
    DoorLog("problem: cannot return to the door directory %s", door_directory.c_str());
  }
}

// Before-exit hook.
void CleanUpOnExit() { EmptyWorkDirectory(); }

}  // namespace door
