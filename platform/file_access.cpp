// Access for the effective user through faccessat(AT_EACCESS), owners by
// name from /etc/passwd (the door is linked statically: the C library's
// look-up through its name services would load their shared libraries).
#include "platform/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace platform {
namespace {

// The user's name, or its number when /etc/passwd has none: the first
// line "name:password:uid:..." of that number.
std::string LookUpUserName(uid_t user) {
  std::string number = std::to_string(user);
  std::ifstream passwords("/etc/passwd");
  std::string line;
  while (std::getline(passwords, line)) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    const size_t third = second == std::string::npos ? second : line.find(':', second + 1);
    if (third != std::string::npos && line.compare(second + 1, third - second - 1, number) == 0) {
      return line.substr(0, first);
    }
  }
  return number;
}

// The same, looked up once for the user asked for last: the door's files
// and the door itself mostly belong to one user, asked about in a row.
std::string UserName(uid_t user) {
  static uid_t last_user = static_cast<uid_t>(-1);
  static std::string last_name;
  if (last_name.empty() || user != last_user) {
    last_name = LookUpUserName(user);
    last_user = user;
  }
  return last_name;
}

// True when the effective user may use the file as asked.
bool Allowed(const std::string& path, int how) { return faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0; }

}  // namespace

FileAccess AccessOf(const std::string& path) {
  FileAccess access;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return access;
  const bool directory = S_ISDIR(status.st_mode);
  access.exists = true;
  access.readable = Allowed(path, directory ? R_OK | X_OK : R_OK);
  access.writable = Allowed(path, directory ? W_OK | X_OK : W_OK);
  access.owner = UserName(status.st_uid);
  access.mode = status.st_mode & 07777;
  return access;
}

std::string EffectiveUserText() {
  const uid_t user = geteuid();
  const std::string name = UserName(user);
  const std::string number = "uid " + std::to_string(user);
  return name == std::to_string(user) ? number : name + " (" + number + ")";
}

}  // namespace platform
