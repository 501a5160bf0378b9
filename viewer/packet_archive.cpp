// The packet read through minizip, with its file functions pointed at a
// buffer in memory instead of a file.
#include "viewer/packet_archive.hpp"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace viewer {
namespace {

// The archive's bytes and the read position: the "file" minizip reads.
struct MemoryFile {
  const std::string* bytes;
  uint64_t position = 0;
};

voidpf OpenMemory(voidpf opaque, const void*, int mode) { return (mode & ZLIB_FILEFUNC_MODE_READ) ? opaque : nullptr; }

uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  const uint64_t left = file->bytes->size() - std::min<uint64_t>(file->position, file->bytes->size());
  const uint64_t count = std::min<uint64_t>(size, left);
  std::memcpy(buffer, file->bytes->data() + file->position, count);
  file->position += count;
  return static_cast<uLong>(count);
}

uLong WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

// Moves the position; a position outside the bytes is refused.
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  const uint64_t size = file->bytes->size();
  const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->position : size;
  if (offset > size || base > size - offset) return -1;
  file->position = base + offset;
  return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int NoError(voidpf, voidpf) { return 0; }

// Unpacks the current member, at most data::kLargestMember bytes: a member
// whose header understates its size is caught by the limit, one whose data
// or checksum is wrong by the library.
PacketProblem UnpackCurrent(unzFile archive, std::string& bytes) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return PacketProblem::kDamaged;
  bytes.clear();
  char buffer[16384];
  int got = 0;
  while ((got = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0) {
    if (bytes.size() + static_cast<size_t>(got) > data::kLargestMember) {
      unzCloseCurrentFile(archive);
      return PacketProblem::kMemberTooLarge;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  const int closed = unzCloseCurrentFile(archive);
  return got < 0 || closed != UNZ_OK ? PacketProblem::kDamaged : PacketProblem::kNone;
}

// Unpacks the members the viewer shows; the layout has been checked.
PacketProblem ReadMembers(unzFile archive, PacketContents& contents, std::string& member) {
  std::string name(65536, '\0');  // room for the longest name a zip can record
  for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
      return PacketProblem::kDamaged;
    }
    member.assign(name.data(), std::min<size_t>(info.size_filename, name.size() - 1));
    const int slot = MemberSlot(member);
    if (slot < 0) continue;
    std::string bytes;
    const PacketProblem problem = UnpackCurrent(archive, bytes);
    if (problem != PacketProblem::kNone) return problem;
    // The real size is the claimed one, so the claims' bound is the real one.
    if (bytes.size() != info.uncompressed_size) return PacketProblem::kDamaged;
    (slot == 0 ? contents.summary : contents.screens[static_cast<size_t>(slot - 1)]) = std::move(bytes);
  }
  member.clear();
  return PacketProblem::kNone;
}

}  // namespace

// Checks the packet's layout and members by the packet rules, then opens
// the archive in memory and reads its members.
PacketProblem ReadPacketArchive(const std::string& archive, PacketContents& contents, std::string& member) {
  const data::PacketLayout layout = data::ReadPacketLayout(archive);
  member = layout.member;
  if (layout.problem != PacketProblem::kNone) return layout.problem;
  MemoryFile file{&archive};
  zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteNothing, TellMemory,
                                SeekMemory, CloseMemory, NoError,      &file};
  unzFile opened = unzOpen2_64("packet", &functions);
  if (opened == nullptr) return PacketProblem::kNotAZip;
  contents = PacketContents{};
  const PacketProblem problem = ReadMembers(opened, contents, member);
  unzClose(opened);
  return problem;
}

}  // namespace viewer
