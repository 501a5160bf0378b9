// The lock primitive under the door's shared open: a file opened for reading
// and writing and locked exclusively without waiting, so that no other door
// process (another node) can have it at the same time: one attempt, or the
// bounded retry that every waiting open goes through.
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

// How a retrying open waits: for how long in all, how often it tries again
// of its own, and the other work it serves after each such try (null for
// none; it must not block for long).
struct RetryPlan {
  int wait_milliseconds;
  int serve_every_milliseconds;
  void (*serve)();
};

// The bounded-retry open: while another process holds the file, waits for
// its lock (the wait wakes the moment the lock is released; it also tries
// again and serves the plan's other work every serve_every_milliseconds),
// until the plan's wait has passed on the one clock's monotonic time (a
// clock set back cannot make it endless; a test that moves the clock on
// moves the wait on too); then one last attempt that creates the file when
// it is missing. The last result. A file replaced or removed while it was
// waited for is opened again by its path. The wait may use a thread of its
// own, with every signal blocked.
ExclusiveOpen OpenExclusiveRetrying(std::string_view dos_path, const char* mode, const RetryPlan& plan,
                                    Links links = Links::kFollow);

// Closes the stream, which releases its descriptor and the lock. Null does
// nothing.
void CloseExclusive(FILE* stream);

struct DirectoryLock {
  int handle;     // the descriptor holding the lock, -1 unless result is kOk
  Result result;  // kAccessDenied: another process holds the lock
};

// One attempt to lock a directory exclusively without waiting; the lock
// lasts until ReleaseDirectoryLock or the process's end, and is not handed
// to child programs. A last component that is a link is not locked
// (kNotPlainFile), nor is anything that is not a directory.
[[nodiscard]] DirectoryLock LockDirectory(std::string_view dos_path);

// Lets go of a directory lock. -1 does nothing.
void ReleaseDirectoryLock(int handle);

}  // namespace platform
