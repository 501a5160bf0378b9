// The door directory's files checked for the door's user.
#include "door_core/door_files.hpp"

#include <cstdio>

#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"

namespace door {
namespace {

// "PATH (owned by root, mode 0755; CONSEQUENCE)".
std::string Item(const std::string& path, const platform::FileAccess& access, const char* consequence) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", access.mode);
  return path + " (owned by " + access.owner + ", mode " + mode + "; " + consequence + ")";
}

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Adds an item to a list of them, joined by commas.
void Add(std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; }

}  // namespace

std::string DoorFilesProblems(const std::string& directory, const std::string& log_place, const std::string& user,
                              AccessLookup access) {
  std::string unreadable, unwritable;
  const std::string master = directory + "/master.dat";
  const platform::FileAccess master_access = access(master);
  // The door opens master.dat for reading and writing (the pick counts), or not at all.
  if (master_access.exists && !master_access.readable) {
    Add(unreadable, Item(master, master_access, "the door shows no restaurants"));
  } else if (master_access.exists && !master_access.writable) {
    Add(unwritable, Item(master, master_access, "the door shows no restaurants"));
  }
  const std::string temp = directory + "/temp";
  const platform::FileAccess temp_access = access(temp);
  if (temp_access.exists && !temp_access.writable) {
    Add(unwritable, Item(temp, temp_access, "no packet is unpacked or sent"));
  }
  if (!log_place.empty()) {
    const platform::FileAccess log_access = access(log_place);
    if (log_access.exists && !log_access.writable) {
      Add(unwritable, Item(log_place, log_access, "no sysop's log"));
    } else if (!log_access.exists) {
      const std::string log_directory = DirectoryOf(log_place);
      const platform::FileAccess directory_access = access(log_directory);
      if (directory_access.exists && !directory_access.writable) {
        Add(unwritable, Item(log_directory, directory_access, "no sysop's log"));
      }
    }
  }
  if (unreadable.empty() && unwritable.empty()) return {};
  std::string problems = "the door's user " + user + " cannot";
  if (!unreadable.empty()) problems += " read " + unreadable + (unwritable.empty() ? "" : " nor");
  if (!unwritable.empty()) problems += " write " + unwritable;
  return problems + ". Give master.dat, temp/ and dinoro.log in the door directory to that user.";
}

std::string CurrentDoorFilesProblems() {
  return DoorFilesProblems(platform::CurrentDirectory(), toolkit::SysopLogPlace(), platform::EffectiveUserText(),
                           &platform::AccessOf);
}

}  // namespace door
