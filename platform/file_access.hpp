// What the running user may do with a file: read, write, and who owns it
// with which mode, for telling a sysop why the door cannot use its files.
#pragma once

#include <string>

namespace platform {

struct FileAccess {
  bool exists = false;
  bool readable = false;  // for a directory: its entries can be looked up
  bool writable = false;  // for a directory: entries can be made in it
  std::string owner;      // the owner's user name, else its number
  unsigned mode = 0;      // the permission bits, e.g. 0755
};

// The file's access for the process's effective user and groups.
FileAccess AccessOf(const std::string& path);

// The effective user as "name (uid N)", or "uid N" without a name.
std::string EffectiveUserText();

}  // namespace platform
