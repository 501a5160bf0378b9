// What the stand-ins share about the paths the door gives them: DOS-style
// words turned into native paths, the check that keeps every path inside
// the current directory tree, and the quiet way out.
#pragma once

#include <string>
#include <string_view>

namespace standins {

// The path with every backslash turned into '/'.
std::string SlashedPath(std::string_view dos_path);

// True when the path (DOS or native) leaves the current directory tree:
// empty, absolute, on a drive ("C:"), or with a ".." component anywhere.
bool LeavesDirectory(std::string_view dos_path);

// Ends the stand-in with the exit code. The message goes to standard error
// only when DINORO_VERBOSE is set: by default a stand-in prints nothing,
// since its output could reach the caller's screen.
[[noreturn]] void Fail(int exit_code, std::string_view program, std::string_view message);

}  // namespace standins
