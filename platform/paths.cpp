// DOS-style paths to native ones, with the case-insensitive look-up of DOS
// names, and the directory services on them. Touches only the file system
// (reads directories, makes and changes directories).
#include "platform/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_names.hpp"
#include "platform/owned.hpp"

namespace platform {
namespace {

// True when an entry of that native path is there (a dangling link counts:
// the name as spelled is taken).
bool EntryExists(const std::string& native_path) {
  struct stat status;
  return lstat(native_path.c_str(), &status) == 0;
}

// The entry of the directory that matches the name without regard to case,
// the first of them in byte order; empty when none does.
std::string FindEntryIgnoringCase(const std::string& directory, std::string_view name) {
  UniqueDirectory stream(opendir(directory.empty() ? "." : directory.c_str()));
  if (!stream.Valid()) return {};
  std::string best;
  while (const dirent* entry = readdir(stream.Get())) {
    std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (EqualIgnoringCase(entry_name, name) && (best.empty() || entry_name < best)) {
      best = entry_name;
    }
  }
  return best;
}

// A DOS path separates its components with backslashes; slashes are taken too.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string NativePath(std::string_view dos_path) {
  // A path that exists as spelled comes out as spelled, every component of
  // it too: one look instead of one per component.
  std::string as_spelled(dos_path);
  for (char& character : as_spelled) {
    if (IsSeparator(character)) character = '/';
  }
  if (EntryExists(as_spelled)) return as_spelled;
  std::string native;
  bool resolving = true;
  size_t position = 0;
  while (position < dos_path.size()) {
    if (IsSeparator(dos_path[position])) {
      native += '/';
      ++position;
      continue;
    }
    size_t end = position;
    while (end < dos_path.size() && !IsSeparator(dos_path[end])) ++end;
    std::string_view component = dos_path.substr(position, end - position);
    position = end;
    if (resolving && component != "." && component != "..") {
      std::string spelled = native + std::string(component);
      if (!EntryExists(spelled)) {
        std::string found = FindEntryIgnoringCase(native, component);
        // Nothing matches: nothing below it can exist either.
        if (found.empty()) {
          resolving = false;
        } else {
          native += found;
          continue;
        }
      }
    }
    native += component;
  }
  return native;
}

Result ResultFromErrno(int error_number) {
  switch (error_number) {
    case 0: return Result::kOk;
    case ENOENT:
    case ENOTDIR: return Result::kNotFound;
    case EISDIR:
    case ELOOP:  // a link where the operation refuses links
      return Result::kNotPlainFile;
    default: return Result::kFailed;
  }
}

Result MakeDirectory(std::string_view dos_path) {
  if (mkdir(NativePath(dos_path).c_str(), 0777) == 0) return Result::kOk;
  return ResultFromErrno(errno);
}

Result ChangeDirectory(std::string_view dos_path, Links links) {
  const std::string native = NativePath(dos_path);
  if (links == Links::kFollow) return chdir(native.c_str()) == 0 ? Result::kOk : ResultFromErrno(errno);
  // Opened without following a link, then entered by its descriptor: the
  // directory entered is the one checked, whatever happens to the name.
  UniqueDescriptor directory(open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory.Valid()) return errno == ENOTDIR ? Result::kNotPlainFile : ResultFromErrno(errno);
  return fchdir(directory.Get()) == 0 ? Result::kOk : ResultFromErrno(errno);
}

Result RealDirectory(std::string_view dos_path) {
  struct stat status;
  if (lstat(NativePath(dos_path).c_str(), &status) != 0) return ResultFromErrno(errno);
  return S_ISDIR(status.st_mode) ? Result::kOk : Result::kNotPlainFile;
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace platform
