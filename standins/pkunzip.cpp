// pkunzip ARCHIVE DIR: the door's unpacker. The door runs it from its own
// directory as, for example,
//   pkunzip ./packet/PIZZA.dnr ./temp/3
// (DOS-style backslashes are accepted as well). Every file of ARCHIVE is
// unpacked into the existing directory DIR, flat (member directories are
// dropped), overwriting files of the same name. The files get the mode of a
// newly created file (0666 less the umask): never an execute bit, whatever
// the archive says.
// A packet is outside input: before anything is unpacked its layout and
// every member are checked by the packet rules (data/packet_members), the
// rules the offline viewers keep too. Refused, with nothing unpacked:
// ARCHIVE or DIR outside the current directory tree, or DIR a link; an
// archive larger than the packet bound (by its size, before it is read);
// a layout readers could read differently (bytes after the end record or
// before the directory, split or ZIP64 archives, local headers that
// disagree with the central directory, members sharing their data); an
// encrypted member; a member that is not a plain file by its mode, whatever
// host the archive says made it; a member name that is absolute, holds a
// ".." component or control bytes, or that unpacks as a hidden file or as
// a download archive (NAME.dnr: the door packs its download under that name
// in the same directory); more members, or more bytes unpacked, than the
// packet bounds allow (counted from the data itself as well as from what
// the archive claims).
// Each member's data is taken where that same reading of the layout found
// it and unpacked by the packet rules' own code (data/packet_data), which
// the terminal viewer uses too: it must end where the archive says, with
// the size and checksum it records.
// The files are unpacked into a fresh hidden directory inside DIR and only
// moved into DIR once every member came out whole, so a refused or damaged
// archive leaves nothing. Never asks a question and prints nothing
// (messages on standard error only with DINORO_VERBOSE set). Exit codes:
// 0 unpacked; 2 usage or a refused path; 3 a refused or unreadable archive;
// 9 no archive; 128 and the signal's number when a hang-up, interrupt or
// termination signal ended it (after its clean-up).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/packet_data.hpp"
#include "data/packet_members.hpp"
#include "platform/durable_file.hpp"
#include "platform/owned.hpp"
#include "platform/regular_file.hpp"
#include "standins/standin.hpp"

namespace {

constexpr const char* kProgram = "pkunzip";
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;
constexpr int kExitNoArchive = 9;
// The hidden directory inside DIR that holds the files until all are out.
constexpr std::string_view kStagingPrefix = ".pkunzip.";
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The staging directory of this run, removed on every way out once made.
std::string staging;

// The path of an entry of the directory.
std::string Below(const std::string& directory, std::string_view name) {
  std::string path = directory;
  path += '/';
  path += name;
  return path;
}

[[noreturn]] void Refuse(const std::string& message) { standins::Fail(kProgram, kExitRefused, message); }

// Removes the files of a staging directory and the directory; a staging
// directory never holds anything else.
void RemoveStagingDirectory(const std::string& path) {
  if (DIR* stream = opendir(path.c_str())) {
    while (const dirent* entry = readdir(stream)) unlinkat(dirfd(stream), entry->d_name, 0);
    closedir(stream);
  }
  rmdir(path.c_str());
}

void RemoveStaging() {
  if (!staging.empty()) RemoveStagingDirectory(staging);
  staging.clear();
}

// The ending signals wait while the files are written: each step between
// members looks whether one came, and ends the run after its clean-up.
void HoldEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : kEndingSignals) sigaddset(&signals, signal_number);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void EndIfSignalled() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  for (int signal_number : kEndingSignals) {
    if (sigismember(&pending, signal_number)) standins::Fail(kProgram, 128 + signal_number, "ended by a signal");
  }
}

// The archive's bytes: no regular file is exit 9; one past the packet bound
// is refused by its size, before it is read.
std::string ReadArchive(const std::string& path, const std::string& shown) {
  const platform::RegularDescriptor opened =
      platform::OpenRegularDescriptor(path, O_RDONLY, 0, platform::Links::kFollow);
  if (opened.result != platform::Result::kOk) standins::Fail(kProgram, kExitNoArchive, "no archive " + shown);
  const platform::UniqueDescriptor descriptor(opened.descriptor);
  struct stat status;
  if (fstat(descriptor.Get(), &status) != 0) Refuse("cannot read " + shown);
  if (static_cast<uint64_t>(status.st_size) > data::kLargestPacket) {
    Refuse("refused: " + shown + ": " + data::DescribeProblem(data::PacketProblem::kPacketTooLarge));
  }
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = read(descriptor.Get(), bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) Refuse("cannot read " + shown);
    got += static_cast<size_t>(count);
  }
  return bytes;
}

// DIR must be a directory itself: a link would unpack the packet wherever it leads.
void CheckDirectory(const std::string& path, const std::string& shown) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) standins::Fail(kProgram, kExitUsage, "no directory " + shown);
  if (S_ISLNK(status.st_mode)) standins::Fail(kProgram, kExitUsage, "refused: " + shown + " is a link");
  if (!S_ISDIR(status.st_mode)) standins::Fail(kProgram, kExitUsage, "no directory " + shown);
}

// Removes staging directories that an unpacker ended by force left behind.
void RemoveStaleStaging(const std::string& directory) {
  std::vector<std::string> stale;
  if (DIR* stream = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(stream)) {
      const std::string_view name = entry->d_name;
      struct stat status;
      if (name.starts_with(kStagingPrefix) &&
          fstatat(dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
        stale.push_back(Below(directory, entry->d_name));
      }
    }
    closedir(stream);
  }
  for (const std::string& path : stale) RemoveStagingDirectory(path);
}

// Unpacks one member into the staging directory from the archive's bytes;
// the total unpacked so far grows by its real size, against the bound.
void UnpackMember(const std::string& bytes, const data::PacketEntry& entry, uint64_t& total) {
  const std::string name(data::FlatName(entry.name));
  std::string unpacked;
  const data::PacketProblem problem = data::UnpackMemberData(bytes, entry, unpacked);
  if (problem == data::PacketProblem::kMemberTooLarge) Refuse("refused: " + name + " unpacks to more than it may");
  // Bad data, a failed checksum, or a size other than the one recorded.
  if (problem != data::PacketProblem::kNone) Refuse("refused: member " + name + " is damaged");
  total += unpacked.size();
  if (total > data::kLargestUnpacked) Refuse("refused: the members unpack to more than they may");
  const platform::UniqueDescriptor file(
      open(Below(staging, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.Valid() || !platform::WriteAll(file.Get(), unpacked)) Refuse("cannot write " + name);
}

// Moves every unpacked file into DIR: a rename within DIR, so the file
// appears whole, and a link of that name is replaced, never followed. A
// directory of a file's name refuses the archive before anything moves.
void MoveIntoPlace(const data::PacketLayout& layout, const std::string& directory) {
  for (const data::PacketEntry& entry : layout.entries) {
    struct stat status;
    const std::string target = Below(directory, data::FlatName(entry.name));
    if (!entry.directory && lstat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      Refuse("refused: a directory stands where " + target + " goes");
    }
  }
  for (const data::PacketEntry& entry : layout.entries) {
    if (entry.directory) continue;
    const std::string name(data::FlatName(entry.name));
    // A name two members share was unpacked once, the later one winning.
    const std::string staged = Below(staging, name);
    if (access(staged.c_str(), F_OK) != 0) continue;
    if (rename(staged.c_str(), Below(directory, name).c_str()) != 0) {
      Refuse("cannot move " + name + " into place");
    }
  }
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count != 3) standins::Fail(kProgram, kExitUsage, "usage: pkunzip ARCHIVE DIR");
  const std::string archive_name = arguments[1];
  const std::string directory_name = arguments[2];
  for (const std::string& path : {archive_name, directory_name}) {
    if (data::LeavesDirectory(path)) standins::Fail(kProgram, kExitUsage, "refused: " + path + " leaves the directory");
  }
  const std::string archive_path = standins::LocalPath(archive_name);
  std::string directory = standins::LocalPath(directory_name);
  while (directory.size() > 2 && directory.back() == '/') directory.pop_back();

  const std::string bytes = ReadArchive(archive_path, archive_name);
  CheckDirectory(directory, directory_name);
  const data::PacketLayout layout = data::ReadPacketLayout(bytes);
  if (layout.problem != data::PacketProblem::kNone) {
    Refuse("refused: " + archive_name + ": " + data::DescribeProblem(layout.problem) +
           (layout.member.empty() ? "" : " (" + layout.member + ")"));
  }

  HoldEndingSignals();
  RemoveStaleStaging(directory);
  std::string pattern = directory + "/" + std::string(kStagingPrefix) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Refuse("cannot unpack into " + directory_name);
  staging = pattern;
  std::atexit(RemoveStaging);

  uint64_t total = 0;
  for (size_t index = 0; index < layout.entries.size(); ++index) {
    if (!layout.entries[index].directory) UnpackMember(bytes, layout.entries[index], total);
    EndIfSignalled();
  }
  MoveIntoPlace(layout, directory);
  return 0;
}
