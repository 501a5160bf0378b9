// DOS paths and the quiet failure of the stand-ins.
#include "standins/standin_paths.hpp"

#include <unistd.h>

#include <cstdlib>

namespace standins {

std::string SlashedPath(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& character : path) {
    if (character == '\\') character = '/';
  }
  return path;
}

bool LeavesDirectory(std::string_view dos_path) {
  const std::string path = SlashedPath(dos_path);
  if (path.empty() || path.front() == '/') return true;
  // The size test has to come before path[1] and path[0] are read. "C:X" is caught here although
  // it has no slash.
  const bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) return true;
  // The added slashes let one search find ".." at the front, in the middle or at the end: ".."
  // becomes "/../", while "a..b" becomes "/a..b/" and passes.
  return ('/' + path + '/').find("/../") != std::string::npos;
}

void Fail(int exit_code, std::string_view program, std::string_view message) {
  const char* verbose = std::getenv("DINORO_VERBOSE");
  if (verbose != nullptr && *verbose != '\0') {
    std::string line = std::string(program) + ": " + std::string(message) + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  // Unlike std::exit, this runs no atexit functions.
  _exit(exit_code);
}

}  // namespace standins
