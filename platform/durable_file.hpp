// Writing files so that what was written lasts: every byte written, the file
// flushed to the disk, and a rename that puts a new file in place flushed
// with its directory. Used wherever a file another program reads is replaced.
#pragma once

#include <string>
#include <string_view>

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

// Replaces the file at path by a new one holding the bytes: written under
// the path with ".new" appended, flushed, and renamed over it, so that no
// reader ever finds it half written. When a step fails (a full disk) the
// temporary is removed and the old file stands.
[[nodiscard]] bool ReplaceFileDurably(const std::string& path, std::string_view bytes);

}  // namespace platform
