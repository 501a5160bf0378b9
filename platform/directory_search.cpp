// Directory search with attribute mask 0 and file deletion. Reads the
// directory it is given and removes only entries of it; a link is removed
// as a link and never followed for removal.
#include "platform/directory_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_names.hpp"
#include "platform/owned.hpp"
#include "platform/paths.hpp"

namespace platform {
namespace {

// Wildcard match of the whole name against the whole pattern, '*' with
// backtracking to the last star.
bool MatchesWildcards(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A name that begins with a dot is a hidden entry.
bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// A name with a backslash is no DOS name: handed back as a DOS path it would
// name another file, through the backslash read as a separator.
bool IsDosAddressable(std::string_view name) { return name.find('\\') == std::string_view::npos; }

// True when the entry of the open directory is a regular file or a link
// that leads to one.
bool IsPlainFileAt(int directory, const char* name) {
  struct stat status;
  return fstatat(directory, name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  if (MatchesWildcards(name, pattern)) return true;
  bool ends_in_any_extension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  return ends_in_any_extension && name.find('.') == std::string_view::npos &&
         MatchesWildcards(name, pattern.substr(0, pattern.size() - 2));
}

std::vector<std::string> FindPlainFiles(std::string_view dos_pattern) {
  size_t separator = dos_pattern.find_last_of("\\/");
  std::string directory = ".";
  std::string_view pattern = dos_pattern;
  if (separator != std::string_view::npos) {
    directory = NativePath(dos_pattern.substr(0, separator + 1));
    pattern = dos_pattern.substr(separator + 1);
  }
  std::vector<std::string> names;
  UniqueDirectory stream(opendir(directory.c_str()));
  if (!stream.Valid()) return names;
  int descriptor = dirfd(stream.Get());
  while (const dirent* entry = readdir(stream.Get())) {
    std::string_view name = entry->d_name;
    if (IsHiddenName(name) || !IsDosAddressable(name) || !MatchesDosPattern(name, pattern)) continue;
    if (IsPlainFileAt(descriptor, entry->d_name)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result DeleteFile(std::string_view dos_path) {
  std::string native = NativePath(dos_path);
  struct stat status;
  if (stat(native.c_str(), &status) != 0) return ResultFromErrno(errno);
  if (!S_ISREG(status.st_mode)) return Result::kNotPlainFile;
  // unlink removes the directory entry named, a link as a link.
  if (unlink(native.c_str()) != 0) return ResultFromErrno(errno);
  return Result::kOk;
}

}  // namespace platform
