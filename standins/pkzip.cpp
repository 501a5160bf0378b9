// pkzip ARCHIVE PATTERN...: the door's packer. The door runs it inside the
// node's work directory as, for example,
//   pkzip PIZZA.dnr restad.ans menu1.ans menu2.ans map.ans host.ans temp.dat
// (no shell runs between the door and it, so a pattern such as "*.*"
// reaches it unexpanded). Writes a new ARCHIVE of every plain file of the
// current directory that matches one of the DOS patterns, in the order of
// the patterns (the names of one pattern in byte order), each file once.
// An archive found under that name is replaced, never updated nor read: a
// packet may have planted one there. DOS patterns: '*' any run, '?' one
// character, case ignored, and "NAME.*" also matches NAME without a dot, so
// "*.*" takes every plain file. Never taken: the archive itself, hidden
// files (names that begin with a dot), directories, links and other special
// files. A file is deflated, or stored when deflating does not make it
// smaller (already compressed data). ARCHIVE without an extension gets
// ".zip", as PKZIP names it.
// Refused: an archive path that leaves the current directory tree, a pattern
// with a directory part. Never asks and prints nothing (messages on
// standard error only with DINORO_VERBOSE set). Exit codes: 0 packed;
// 2 usage or a refused path; 12 no file matched; 14 the archive could not
// be written (nothing of it is left); 18 a file could not be read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/packet_members.hpp"
#include "platform/directory_search.hpp"
#include "platform/owned.hpp"
#include "standins/standin.hpp"

namespace {

constexpr const char* kProgram = "pkzip";
constexpr int kExitUsage = 2;
constexpr int kExitNothingMatched = 12;
constexpr int kExitCannotWrite = 14;
constexpr int kExitCannotRead = 18;
// zlib's usual level: the archive is made at every download.
constexpr int kDeflateLevel = 6;
// Every member a plain file readable by all, as the guide tool packs them.
constexpr uint32_t kMemberMode = 0100644;

// A file chosen for the archive, open and checked to be a regular file.
struct Chosen {
  std::string name;
  int descriptor;
};

// Opens a directory entry for reading when it is a regular file itself
// (never a link) and not the archive; -1 otherwise.
int OpenPlainFile(const std::string& name, const struct stat* archive) {
  const int descriptor = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  const bool plain = descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                     (archive == nullptr || status.st_dev != archive->st_dev || status.st_ino != archive->st_ino);
  if (plain) return descriptor;
  if (descriptor >= 0) close(descriptor);
  return -1;
}

// The current directory's visible entries, in byte order.
std::vector<std::string> VisibleEntries() {
  std::vector<std::string> names;
  const platform::UniqueDirectory stream(opendir("."));
  if (!stream.Valid()) standins::Fail(kProgram, kExitCannotRead, "cannot read the current directory");
  while (const dirent* entry = readdir(stream.Get())) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The files to pack, pattern by pattern, each once.
std::vector<Chosen> ChooseFiles(const std::vector<std::string>& patterns, const struct stat* archive) {
  const std::vector<std::string> names = VisibleEntries();
  std::vector<bool> taken(names.size(), false);
  std::vector<Chosen> chosen;
  for (const std::string& pattern : patterns) {
    for (size_t index = 0; index < names.size(); ++index) {
      if (taken[index] || !platform::MatchesDosPattern(names[index], pattern)) continue;
      taken[index] = true;
      const int descriptor = OpenPlainFile(names[index], archive);
      if (descriptor >= 0) chosen.push_back(Chosen{names[index], descriptor});
    }
  }
  return chosen;
}

// True when deflating the file makes it smaller; reads it through once
// and leaves it at its start again.
bool DeflateShrinks(int descriptor, const std::string& name) {
  z_stream stream{};
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return true;
  unsigned char input[65536], output[65536];
  uint64_t read_total = 0, packed_total = 0;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const ssize_t count = read(descriptor, input, sizeof input);
    if (count < 0) {
      deflateEnd(&stream);
      standins::Fail(kProgram, kExitCannotRead, "cannot read " + name);
    }
    read_total += static_cast<uint64_t>(count);
    flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input;
    stream.avail_in = static_cast<uInt>(count);
    do {
      stream.next_out = output;
      stream.avail_out = sizeof output;
      deflate(&stream, flush);
      packed_total += sizeof output - stream.avail_out;
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  if (lseek(descriptor, 0, SEEK_SET) != 0) standins::Fail(kProgram, kExitCannotRead, "cannot read " + name);
  return packed_total < read_total;
}

// Adds the file to the archive, deflated or stored; the archive owns the
// file from here.
void AddMember(zip_t* archive, const Chosen& file) {
  const bool deflate = DeflateShrinks(file.descriptor, file.name);
  std::FILE* stream = fdopen(file.descriptor, "rb");
  zip_source_t* source = stream == nullptr ? nullptr : zip_source_filep(archive, stream, 0, -1);
  const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, file.name.c_str(), source, 0);
  if (index < 0) {
    if (source != nullptr) zip_source_free(source);
    standins::Fail(kProgram, kExitCannotWrite, "cannot add " + file.name);
  }
  const auto member = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, member, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, kDeflateLevel) != 0 ||
      zip_file_set_external_attributes(archive, member, 0, ZIP_OPSYS_UNIX, kMemberMode << 16) != 0) {
    standins::Fail(kProgram, kExitCannotWrite, "cannot add " + file.name);
  }
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count < 3) standins::Fail(kProgram, kExitUsage, "usage: pkzip ARCHIVE PATTERN...");
  if (data::LeavesDirectory(arguments[1])) {
    standins::Fail(kProgram, kExitUsage, std::string("refused: ") + arguments[1] + " leaves the current directory");
  }
  std::string archive_path = standins::LocalPath(arguments[1]);
  if (data::FlatName(archive_path).find('.') == std::string_view::npos) archive_path += ".zip";
  const std::vector<std::string> patterns(arguments + 2, arguments + argument_count);
  for (const std::string& pattern : patterns) {
    if (pattern.empty() || pattern.find_first_of("/\\") != std::string::npos) {
      standins::Fail(kProgram, kExitUsage, "refused pattern: " + pattern);
    }
  }

  struct stat archive_status;
  const bool archive_found = stat(archive_path.c_str(), &archive_status) == 0;
  const std::vector<Chosen> files = ChooseFiles(patterns, archive_found ? &archive_status : nullptr);
  if (files.empty()) standins::Fail(kProgram, kExitNothingMatched, "nothing to pack");

  // Whatever stands under the archive's name goes: the archive is new.
  struct stat found;
  if (lstat(archive_path.c_str(), &found) == 0 && !S_ISDIR(found.st_mode) && unlink(archive_path.c_str()) != 0) {
    standins::Fail(kProgram, kExitCannotWrite, "cannot replace " + archive_path);
  }
  int error = 0;
  zip_t* archive = zip_open(archive_path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (archive == nullptr) standins::Fail(kProgram, kExitCannotWrite, "cannot create " + archive_path);
  for (const Chosen& file : files) AddMember(archive, file);
  // libzip writes a temporary beside the archive and renames it into place;
  // on a failure (a full disk) it removes the temporary.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    standins::Fail(kProgram, kExitCannotWrite, "cannot write " + archive_path);
  }
  return 0;
}
