// Opening a file only when it is a regular file: never blocking in open on a
// FIFO or a device, and, for files that outside input (a packet) may have
// put in place, never through a link.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// Whether the last component of a path may be a link. Links elsewhere on
// the path (a sysop's .\temp on another disk) are followed either way.
enum class Links { kFollow, kRefuse };

// A descriptor opened by OpenRegularDescriptor, or why there is none.
struct RegularDescriptor {
  int descriptor;  // -1 unless result is kOk
  Result result;   // kNotPlainFile: a directory, FIFO, device, socket, or a refused link
};

// Opens the native path with the open(2) flags given (O_CLOEXEC and, while
// opening, O_NONBLOCK are added) and keeps the descriptor only when it names
// a regular file; the descriptor is left blocking.
[[nodiscard]] RegularDescriptor OpenRegularDescriptor(const std::string& native_path, int flags, int mode, Links links);

// Opens a DOS path for reading in binary, when it is a regular file. Null
// when it is missing, unreadable or not a regular file (or a link, when
// links are refused).
[[nodiscard]] std::FILE* OpenRegularFileToRead(std::string_view dos_path, Links links);

}  // namespace platform
