// Writing files so that what was written lasts: every byte written, the file
// flushed to the disk, and a rename that puts a new file in place flushed
// with its directory. The one replace of a file that another program reads
// (the drop file's write-back, the guide tool's files) and the clean-up of
// its temporaries.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/fault_injection.hpp"

namespace platform {

// Writes all of the bytes from the descriptor's offset; false on a failed write.
[[nodiscard]] bool WriteAll(int descriptor, std::string_view bytes);

// Writes the bytes over the open file from its start, cuts it to them and
// flushes it to the disk; false when any step fails.
[[nodiscard]] bool OverwriteDurably(int descriptor, std::string_view bytes);

// The directory part of a path ("." for a bare name).
std::string DirectoryPart(const std::string& path);

// Flushes the entries of the directory holding path to the disk, so that a
// rename in it lasts.
void SyncDirectoryOf(const std::string& path);

// Renames from over to and flushes the directory; false when the rename fails.
[[nodiscard]] bool RenameDurably(const std::string& from, const std::string& to);

// The owner, group and permission bits a new file takes over from the old
// one it replaces.
struct FileOwnership {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

// What a replace does beside writing the bytes.
struct ReplaceSteps {
  // When given, the new file takes them before its bytes are written, and
  // the replace fails when it cannot (the file would change hands with the
  // rename); else the new file is the process's, with the mode the umask
  // leaves of 0666.
  std::optional<FileOwnership> ownership;
  // When given, the fault seam is asked once the new file is made and before
  // its bytes are written; a strike fails the replace.
  std::optional<FaultKind> fault;
  // Called once the new file is complete and flushed, before it is named and
  // takes the old file's place (a test's kill or pause); null for none.
  void (*before_placing)() = nullptr;
};

// Replaces the file at path by a new one holding the bytes, so that no
// reader ever finds it half written: the new file is made in the same
// directory, unnamed where the file system allows it (a process killed while
// writing leaves nothing behind), written, flushed, named
// "<path>.dinoro-<process number>" and renamed over the path, the directory
// flushed after. The name is the process's own, so two processes replacing
// the same file at once never share a temporary; it is never opened through
// a link or over a file already there. When a step fails (a full disk) the
// temporary is removed and the old file stands.
[[nodiscard]] bool ReplaceFileDurably(const std::string& path, std::string_view bytes, const ReplaceSteps& steps = {});

// Removes the temporaries that replaces of the file at path left beside it
// ("<path>.dinoro-<process number>", regular files only) when the process
// that made them no longer runs: the leftovers of a process killed between
// naming its new file and renaming it, or of one on a file system that has
// no unnamed files.
void RemoveStaleReplaceTemporaries(const std::string& path);

}  // namespace platform
