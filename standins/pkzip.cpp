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
// smaller (already compressed data: when its first bytes do not shrink it
// is stored without deflating the rest). ARCHIVE without an extension gets
// ".zip", as PKZIP names it. The zip records are written here
// (data/zip_records) and the data deflated with zlib.
// Refused: an archive path that leaves the current directory tree, a pattern
// with a directory part. Never asks and prints nothing (messages on
// standard error only with DINORO_VERBOSE set). Exit codes: 0 packed;
// 2 usage or a refused path; 12 no file matched; 14 the archive could not
// be written (nothing of it is left); 18 a file could not be read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/packet_members.hpp"
#include "data/zip_format.hpp"
#include "data/zip_records.hpp"
#include "platform/directory_search.hpp"
#include "platform/durable_file.hpp"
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
// How much is read and written at a time.
constexpr size_t kChunkSize = 65536;
// How much of a file is deflated first to see whether it shrinks: text
// and screens shrink at once, compressed data does not.
constexpr size_t kProbeSize = 8192;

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

// The archive being written; removed when the packer ends before it is
// complete (a failure ends the program through standins::Fail, which runs
// the clean-up first), so nothing of a failed archive is left.
std::string unfinished_archive;

void RemoveUnfinishedArchive() {
  if (!unfinished_archive.empty()) unlink(unfinished_archive.c_str());
}

[[noreturn]] void CannotRead(const Chosen& file) {
  standins::Fail(kProgram, kExitCannotRead, "cannot read " + file.name);
}
[[noreturn]] void CannotWrite(const std::string& what) {
  standins::Fail(kProgram, kExitCannotWrite, "cannot write " + what);
}

// Reads up to size bytes of the file into buffer; the count read.
size_t ReadChunk(const Chosen& file, unsigned char* buffer, size_t size) {
  ssize_t count;
  do {
    count = read(file.descriptor, buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0) CannotRead(file);
  return static_cast<size_t>(count);
}

void Rewind(const Chosen& file) {
  if (lseek(file.descriptor, 0, SEEK_SET) != 0) CannotRead(file);
}

// The archive's descriptor and how far it is written.
struct Archive {
  int descriptor;
  uint64_t written;
};

void Append(Archive& archive, std::string_view bytes) {
  if (!platform::WriteAll(archive.descriptor, bytes)) CannotWrite(unfinished_archive);
  archive.written += bytes.size();
  if (archive.written > data::zip::kLargestRecordedOffset) CannotWrite(unfinished_archive);
}

// True when deflating the file's first bytes makes them smaller; leaves
// the file at its start.
bool FirstBytesShrink(const Chosen& file) {
  unsigned char input[kProbeSize];
  const size_t count = ReadChunk(file, input, sizeof input);
  Rewind(file);
  const std::optional<std::string> packed =
      data::zip::RawDeflated(std::string_view(reinterpret_cast<const char*>(input), count), kDeflateLevel);
  return count > 0 && packed && packed->size() < count;
}

// Writes the file's bytes as they are; its checksum and size go into the record.
void Store(Archive& archive, const Chosen& file, data::zip::MemberRecord& member) {
  unsigned char buffer[kChunkSize];
  uLong crc = crc32(0, nullptr, 0);
  uint64_t size = 0;
  while (const size_t count = ReadChunk(file, buffer, sizeof buffer)) {
    crc = crc32(crc, buffer, static_cast<uInt>(count));
    size += count;
    if (size > data::zip::kLargestRecordedOffset) CannotWrite(file.name);
    Append(archive, std::string_view(reinterpret_cast<const char*>(buffer), count));
  }
  member.method = data::zip::kStored;
  member.crc = static_cast<uint32_t>(crc);
  member.packed_size = member.size = static_cast<uint32_t>(size);
}

// Writes the file deflated; false when that made it no smaller (the
// archive then holds part of it after the header, to be written again).
bool Deflate(Archive& archive, const Chosen& file, data::zip::MemberRecord& member) {
  z_stream stream{};
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  unsigned char input[kChunkSize], output[kChunkSize];
  uLong crc = crc32(0, nullptr, 0);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const size_t count = ReadChunk(file, input, sizeof input);
    crc = crc32(crc, input, static_cast<uInt>(count));
    flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input;
    stream.avail_in = static_cast<uInt>(count);
    do {
      stream.next_out = output;
      stream.avail_out = sizeof output;
      deflate(&stream, flush);
      Append(archive, std::string_view(reinterpret_cast<const char*>(output), sizeof output - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  const uint64_t size = stream.total_in, packed = stream.total_out;
  deflateEnd(&stream);
  if (size > data::zip::kLargestRecordedOffset) CannotWrite(file.name);
  member.method = data::zip::kDeflated;
  member.crc = static_cast<uint32_t>(crc);
  member.packed_size = static_cast<uint32_t>(packed);
  member.size = static_cast<uint32_t>(size);
  return packed < size;
}

// Writes the file's local header and data, deflated or stored, and
// returns its record for the directory.
data::zip::MemberRecord AddMember(Archive& archive, const Chosen& file) {
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) CannotRead(file);
  if (static_cast<uint64_t>(status.st_size) > data::zip::kLargestRecordedOffset) CannotWrite(file.name);
  const data::zip::DosStamp stamp = data::zip::DosStampOf(status.st_mtime);
  data::zip::MemberRecord member;
  member.name = file.name;
  member.dos_time = stamp.time;
  member.dos_date = stamp.date;
  member.unix_mode = kMemberMode;
  member.header_offset = static_cast<uint32_t>(archive.written);
  const std::string placeholder = data::zip::LocalHeader(member);
  Append(archive, placeholder);
  const uint64_t data_start = archive.written;
  if (!FirstBytesShrink(file)) {
    Store(archive, file, member);
  } else if (!Deflate(archive, file, member)) {
    // Deflated it grew: written again from its start, stored.
    Rewind(file);
    if (ftruncate(archive.descriptor, static_cast<off_t>(data_start)) != 0 ||
        lseek(archive.descriptor, static_cast<off_t>(data_start), SEEK_SET) < 0) {
      CannotWrite(unfinished_archive);
    }
    archive.written = data_start;
    Store(archive, file, member);
  }
  const std::string header = data::zip::LocalHeader(member);
  if (pwrite(archive.descriptor, header.data(), header.size(), static_cast<off_t>(member.header_offset)) !=
      static_cast<ssize_t>(header.size())) {
    CannotWrite(unfinished_archive);
  }
  close(file.descriptor);
  return member;
}

// Writes the archive of the files: each member, then the directory and
// the end record.
void WriteArchive(int descriptor, const std::vector<Chosen>& files) {
  if (files.size() > data::zip::kMostRecordedMembers) CannotWrite(unfinished_archive);
  Archive archive{descriptor, 0};
  std::vector<data::zip::MemberRecord> members;
  members.reserve(files.size());
  for (const Chosen& file : files) members.push_back(AddMember(archive, file));
  const uint64_t directory_offset = archive.written;
  std::string directory;
  for (const data::zip::MemberRecord& member : members) directory += data::zip::DirectoryEntry(member);
  Append(archive, directory);
  Append(archive, data::zip::EndRecord(static_cast<uint16_t>(members.size()), static_cast<uint32_t>(directory.size()),
                                       static_cast<uint32_t>(directory_offset)));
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

  // Whatever stands under the archive's name goes: the archive is new. It
  // is made afresh, never through a link planted in the meantime.
  struct stat found;
  if (lstat(archive_path.c_str(), &found) == 0 && !S_ISDIR(found.st_mode) && unlink(archive_path.c_str()) != 0) {
    standins::Fail(kProgram, kExitCannotWrite, "cannot replace " + archive_path);
  }
  const platform::UniqueDescriptor archive(
      open(archive_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!archive.Valid()) standins::Fail(kProgram, kExitCannotWrite, "cannot create " + archive_path);
  unfinished_archive = archive_path;
  std::atexit(RemoveUnfinishedArchive);
  WriteArchive(archive.Get(), files);
  unfinished_archive.clear();
  return 0;
}
