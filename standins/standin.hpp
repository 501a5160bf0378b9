// What the stand-ins share: the DOS-style paths the door gives them, the
// check that keeps every path inside the current directory tree, and a
// failure that prints nothing by default (a stand-in's output could reach
// the caller's screen).
#pragma once

#include <string>
#include <string_view>

namespace standins {

// The path with every backslash turned into '/'.
std::string SlashedPath(std::string_view dos_path);

// The path as the stand-in uses it: each backslash a '/', and "./" in front,
// so that no argument is ever taken for an option or an absolute path.
std::string LocalPath(std::string_view dos_path);

// Ends the program with the exit code. The message goes to standard error,
// after the program's name, only when DINORO_VERBOSE is set. Functions
// registered with std::atexit (a stand-in's clean-up) run first.
[[noreturn]] void Fail(const char* program, int exit_code, const std::string& message);

}  // namespace standins
