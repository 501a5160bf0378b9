// Test helpers for file-system fixtures: a scratch directory that is removed
// with everything in it, the current directory kept and put back, and small
// file reads and writes.
#pragma once

#include <string>

namespace test_support {

// A fresh directory under TMPDIR (or /tmp), removed with its contents when
// the object goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }
  // The path of an entry below the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Enters a directory and returns to the one that was current when it goes.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& directory);
  ~CurrentDirectoryScope();
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::string previous_;
};

// Writes the bytes to the file (created or replaced).
void WriteFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// True when an entry of that name is there (a dangling link counts).
bool EntryExists(const std::string& path);

}  // namespace test_support
