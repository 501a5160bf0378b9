// The door's DOS-style paths (".\temp\3", "..\..", ".\packet\PIZZA.dnr")
// turned into native ones at the system boundary, and the directory
// services the door uses on them: make, change and read the current
// directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/regular_file.hpp"
#include "platform/result.hpp"

namespace platform {

// The native form of a DOS-style path: each backslash becomes '/', and each
// component that does not exist as spelled is replaced by the entry of its
// directory that matches it without regard to case (the first such entry in
// byte order, so the choice is the same every time). A component that
// matches nothing is kept as spelled, and so is everything after it.
std::string NativePath(std::string_view dos_path);

// Creates the directory (its last level only). kOk, or why not.
Result MakeDirectory(std::string_view dos_path);

// Makes the directory the current directory. kOk, or why not; with links
// refused, a last component that is a link is not entered (kNotPlainFile).
Result ChangeDirectory(std::string_view dos_path, Links links = Links::kFollow);

// kOk when the path names a directory itself (its last component no link),
// kNotFound when nothing is there, kNotPlainFile for a link or any other
// kind of entry.
Result RealDirectory(std::string_view dos_path);

// The current directory as an absolute native path, empty when it cannot be
// read (it was removed under the door).
std::string CurrentDirectory();

// The result for the errno value an operation left.
Result ResultFromErrno(int error_number);

}  // namespace platform
