// The DOS directory search with attribute mask 0 (plain files only) and file
// deletion. Hidden entries (names that begin with a dot) and anything that is
// not a regular file are neither found nor deleted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

// True when the name matches the DOS wildcard pattern, without regard to
// case: '*' stands for any run of characters, '?' for one, and a pattern
// ending in ".*" also matches names without a dot ("*.*" matches all).
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// The names (without directory) of the plain files that a search with
// attribute mask 0 finds for a DOS pattern such as "*.*" or ".\temp\3\*.*",
// in byte order. Names holding a backslash are not DOS names and are not
// found (they could not be addressed as DOS paths). A link counts as the file it leads to when that is a
// regular file; links to anything else and dangling links are not found.
// Empty when the directory cannot be read.
std::vector<std::string> FindPlainFiles(std::string_view dos_pattern);

// Deletes a plain file; for a link to a regular file the link itself goes
// and its target is left alone. kNotPlainFile for a directory, a link to
// one, a device, a socket or a FIFO, which stay.
Result DeleteFile(std::string_view dos_path);

}  // namespace platform
