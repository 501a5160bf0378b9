// The lock primitive under the door's shared open: a file opened for reading
// and writing and locked exclusively without waiting, so that no other door
// process (another node) can have it at the same time. One attempt only;
// the caller decides about retrying.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/regular_file.hpp"
#include "platform/result.hpp"

namespace platform {

struct ExclusiveOpen {
  FILE* stream;   // null unless result is kOk
  int handle;     // the descriptor under the stream, -1 unless result is kOk
  Result result;  // kAccessDenied: another process holds the lock
};

enum class Creation { kExistingOnly, kCreateWhenMissing };

// One attempt: opens the file for reading and writing (creating it empty with
// read and write permission under the umask when asked to), takes an
// exclusive lock without waiting and attaches a buffered stream in the given
// mode ("r+b", "wb+"). The file is never emptied or cut, whatever the mode;
// the stream starts at the beginning of the file. The lock lasts until the
// stream is closed. Only a regular file is opened (kNotPlainFile otherwise,
// and for a link when links are refused: a missing file is then never
// created through a dangling link either); a FIFO never blocks the open.
ExclusiveOpen OpenExclusive(std::string_view dos_path, const char* mode, Creation creation,
                            Links links = Links::kFollow);

// Closes the stream, which releases its descriptor and the lock. Null does
// nothing.
void CloseExclusive(FILE* stream);

}  // namespace platform
