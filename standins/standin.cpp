// The stand-ins' shared pieces.
#include "standins/standin.hpp"

#include <cstdio>
#include <cstdlib>

namespace standins {

std::string SlashedPath(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

std::string LocalPath(std::string_view dos_path) { return "./" + SlashedPath(dos_path); }

void Fail(const char* program, int exit_code, const std::string& message) {
  const char* verbose = std::getenv("DINORO_VERBOSE");
  // getenv returns null for an unset variable, so the pointer is tested before it is read; a
  // variable set to the empty string counts as unset and keeps the message off too.
  if (verbose != nullptr && *verbose != '\0') std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  std::exit(exit_code);
}

}  // namespace standins
