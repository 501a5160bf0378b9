// The packet's layout and member rules. Every field is read little-endian
// from the archive's bytes, by its offset in the zip format's records.
#include "data/packet_members.hpp"

#include <algorithm>

#include "data/zip_format.hpp"
#include "platform/dos_names.hpp"
#include "platform/little_endian.hpp"

namespace data {
namespace {

using zip::kDeflated;
using zip::kDescriptorFlag;
using zip::kDirectoryEntrySize;
using zip::kDirectorySignature;
using zip::kEncryptedFlags;
using zip::kEndRecordSize;
using zip::kEndSignature;
using zip::kLocalHeaderSize;
using zip::kLocalSignature;
using zip::kLongestComment;
using zip::kStored;
using zip::kZip64LocatorSignature;
using zip::kZip64LocatorSize;
using zip::kZip64Marker;

// File types in the upper half of a member's external attributes (Unix modes).
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kRegularType = 0100000;
constexpr uint32_t kDirectoryType = 0040000;
// The extra-field block that carries a Unix mode of its own (ASi Unix):
// Info-ZIP takes the mode from there when the attributes give none.
constexpr uint16_t kAsiUnixBlock = 0x756e;
constexpr size_t kAsiModeOffset = 4;  // after its CRC

constexpr std::string_view kDownloadExtension = ".dnr";

// The archive's bytes with reads that check they stay inside.
struct Bytes {
  std::string_view all;

  bool Has(uint64_t offset, uint64_t count) const { return offset <= all.size() && count <= all.size() - offset; }
  const uint8_t* At(uint64_t offset) const { return reinterpret_cast<const uint8_t*>(all.data()) + offset; }
  uint16_t U16(uint64_t offset) const { return platform::Get16(At(offset)); }
  uint32_t U32(uint64_t offset) const { return platform::Get32(At(offset)); }
};

PacketLayout Refused(PacketProblem problem, std::string_view member = {}) {
  PacketLayout layout;
  layout.problem = problem;
  layout.member = member;
  return layout;
}

// True for a byte that has no place in a file name: control bytes and DEL.
bool IsControl(char byte) {
  const auto value = static_cast<uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

// True when a path component of the name is "..".
bool ClimbsOut(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// True when the name starts at a root or a drive ("/x", "\x", "C:x").
bool StartsAtRoot(std::string_view name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || name.find(':') != std::string_view::npos;
}

// True when the file a member is unpacked as would be hidden (never found
// nor deleted by the work directory's emptying) or would take the name of
// the archive the door packs in the same directory.
bool IsReservedFileName(std::string_view file) {
  if (!file.empty() && file[0] == '.') return true;
  return file.size() >= kDownloadExtension.size() &&
         platform::EqualIgnoringCase(file.substr(file.size() - kDownloadExtension.size()), kDownloadExtension);
}

// True when a Unix mode's file type is allowed for the member: none given
// or a regular file, and for a directory entry none or a directory.
bool TypeAllowed(uint32_t mode, bool directory) {
  const uint32_t type = mode & kTypeMask;
  return type == 0 || type == (directory ? kDirectoryType : kRegularType);
}

// Checks the ASi Unix mode blocks of an extra field: kDamaged for blocks
// that do not fill it exactly.
PacketProblem CheckExtraField(const Bytes& bytes, uint64_t start, uint64_t length, bool directory) {
  uint64_t position = start;
  const uint64_t end = start + length;
  while (position + 4 <= end) {
    const uint16_t id = bytes.U16(position);
    const uint16_t block_length = bytes.U16(position + 2);
    if (position + 4 + block_length > end) return PacketProblem::kDamaged;
    if (id == kAsiUnixBlock && block_length >= kAsiModeOffset + 2 &&
        !TypeAllowed(bytes.U16(position + 4 + kAsiModeOffset), directory)) {
      return PacketProblem::kNotPlainFile;
    }
    position += 4 + uint64_t{block_length};
  }
  return position == end ? PacketProblem::kNone : PacketProblem::kDamaged;
}

// Where the end record is: the last signature in the archive's tail; the
// archive's size when there is none.
uint64_t FindEndRecord(const Bytes& bytes) {
  const uint64_t size = bytes.all.size();
  const uint64_t lowest = size > kEndRecordSize + kLongestComment ? size - kEndRecordSize - kLongestComment : 0;
  for (uint64_t at = size - kEndRecordSize + 1; at-- > lowest;) {
    if (bytes.U32(at) == kEndSignature) return at;
  }
  return size;
}

// The end record's numbers.
struct EndRecord {
  uint16_t count = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;
};

// Reads the end record: exactly at the archive's end, one disk, no ZIP64
// locator before it, the directory right before it.
PacketProblem ReadEndRecord(const Bytes& bytes, EndRecord& end) {
  const uint64_t at = FindEndRecord(bytes);
  if (at == bytes.all.size()) return PacketProblem::kNotAZip;
  if (at + kEndRecordSize + bytes.U16(at + 20) != bytes.all.size()) return PacketProblem::kDamaged;
  if (at >= kZip64LocatorSize && bytes.U32(at - kZip64LocatorSize) == kZip64LocatorSignature) {
    return PacketProblem::kDamaged;
  }
  end.count = bytes.U16(at + 10);
  end.directory_size = bytes.U32(at + 12);
  end.directory_offset = bytes.U32(at + 16);
  const bool one_disk = bytes.U16(at + 4) == 0 && bytes.U16(at + 6) == 0 && bytes.U16(at + 8) == end.count;
  if (!one_disk) return PacketProblem::kDamaged;
  if (end.count > kMostMembers) return PacketProblem::kTooManyMembers;
  if (uint64_t{end.directory_offset} + end.directory_size != at) return PacketProblem::kDamaged;
  if (end.directory_size > kLargestDirectory) return PacketProblem::kDamaged;
  return PacketProblem::kNone;
}

// Reads one central directory entry at position (inside the directory
// that ends at directory_end) into entry, and moves position past it.
PacketProblem ReadDirectoryEntry(const Bytes& bytes, uint64_t& position, uint64_t directory_end, PacketEntry& entry) {
  if (position + kDirectoryEntrySize > directory_end || bytes.U32(position) != kDirectorySignature) {
    return PacketProblem::kDamaged;
  }
  const uint16_t name_length = bytes.U16(position + 28);
  const uint16_t extra_length = bytes.U16(position + 30);
  const uint64_t next = position + kDirectoryEntrySize + name_length + extra_length + bytes.U16(position + 32);
  if (name_length == 0 || next > directory_end) return PacketProblem::kDamaged;
  entry.name.assign(bytes.all.substr(position + kDirectoryEntrySize, name_length));
  entry.flags = bytes.U16(position + 8);
  entry.method = bytes.U16(position + 10);
  entry.crc = bytes.U32(position + 16);
  entry.packed_size = bytes.U32(position + 20);
  entry.size = bytes.U32(position + 24);
  entry.header_offset = bytes.U32(position + 42);
  entry.directory = entry.name.back() == '/';
  const uint32_t mode = bytes.U32(position + 38) >> 16;
  const uint64_t extra_start = position + kDirectoryEntrySize + name_length;
  position = next;
  if (entry.flags & kEncryptedFlags) return PacketProblem::kDamaged;
  if (entry.size == kZip64Marker || entry.packed_size == kZip64Marker || entry.header_offset == kZip64Marker) {
    return PacketProblem::kDamaged;
  }
  if (entry.method != kStored && entry.method != kDeflated) return PacketProblem::kDamaged;
  if (entry.directory && entry.size != 0) return PacketProblem::kDamaged;
  // The Unix mode is read whatever host the entry names: Info-ZIP makes a
  // link of a link mode from several hosts, not only Unix.
  if (!TypeAllowed(mode, entry.directory)) return PacketProblem::kNotPlainFile;
  return CheckExtraField(bytes, extra_start, extra_length, entry.directory);
}

// Checks the entry's local header against its directory entry and finds
// where its data begins; the data must end before the directory does.
PacketProblem CheckLocalHeader(const Bytes& bytes, uint64_t directory_offset, PacketEntry& entry) {
  const uint64_t at = entry.header_offset;
  if (!bytes.Has(at, kLocalHeaderSize) || at + kLocalHeaderSize > directory_offset ||
      bytes.U32(at) != kLocalSignature) {
    return PacketProblem::kDamaged;
  }
  const uint16_t name_length = bytes.U16(at + 26);
  entry.data_offset = at + kLocalHeaderSize + name_length + bytes.U16(at + 28);
  if (entry.data_offset > directory_offset || directory_offset - entry.data_offset < entry.packed_size) {
    return PacketProblem::kDamaged;
  }
  const bool same_name = bytes.all.substr(at + kLocalHeaderSize, name_length) == entry.name;
  const bool same_kind = bytes.U16(at + 6) == entry.flags && bytes.U16(at + 8) == entry.method;
  // With a data descriptor the local header may leave the checksum and sizes zero.
  const bool described_later = (entry.flags & kDescriptorFlag) != 0 && bytes.U32(at + 14) == 0 &&
                               bytes.U32(at + 18) == 0 && bytes.U32(at + 22) == 0;
  const bool same_sums =
      bytes.U32(at + 14) == entry.crc && bytes.U32(at + 18) == entry.packed_size && bytes.U32(at + 22) == entry.size;
  return same_name && same_kind && (same_sums || described_later) ? PacketProblem::kNone : PacketProblem::kDamaged;
}

// True when two members' records (local header and data) overlap.
bool SharesData(std::vector<PacketEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const PacketEntry& a, const PacketEntry& b) { return a.header_offset < b.header_offset; });
  for (size_t i = 1; i < entries.size(); ++i) {
    const PacketEntry& before = entries[i - 1];
    if (before.data_offset + before.packed_size > entries[i].header_offset) return true;
  }
  return false;
}

}  // namespace

PacketLayout ReadPacketLayout(std::string_view archive) {
  if (archive.size() > kLargestPacket) return Refused(PacketProblem::kPacketTooLarge);
  if (archive.size() < kEndRecordSize) return Refused(PacketProblem::kNotAZip);
  const Bytes bytes{archive};
  EndRecord end;
  if (PacketProblem problem = ReadEndRecord(bytes, end); problem != PacketProblem::kNone) return Refused(problem);
  PacketLayout layout;
  uint64_t position = end.directory_offset;
  const uint64_t directory_end = position + end.directory_size;
  uint64_t claimed = 0;
  for (uint16_t index = 0; index < end.count; ++index) {
    PacketEntry entry;
    PacketProblem problem = ReadDirectoryEntry(bytes, position, directory_end, entry);
    if (problem == PacketProblem::kNone) problem = CheckMember(entry.name, entry.size);
    if (problem == PacketProblem::kNone) problem = CheckLocalHeader(bytes, end.directory_offset, entry);
    if (problem != PacketProblem::kNone) return Refused(problem, entry.name);
    claimed += entry.size;
    layout.entries.push_back(std::move(entry));
  }
  if (position != directory_end) return Refused(PacketProblem::kDamaged);
  if (claimed > kLargestUnpacked) return Refused(PacketProblem::kTooMuchToUnpack);
  if (SharesData(layout.entries)) return Refused(PacketProblem::kSharedData);
  return layout;
}

PacketProblem CheckMember(std::string_view name, uint64_t size) {
  if (std::any_of(name.begin(), name.end(), IsControl) || LeavesDirectory(name)) {
    return PacketProblem::kUnsafeName;
  }
  // A directory entry is no file: unpacking flat drops it.
  const bool directory = name.back() == '/';
  if (!directory && (FlatName(name).empty() || IsReservedFileName(FlatName(name)))) {
    return FlatName(name).empty() ? PacketProblem::kUnsafeName : PacketProblem::kReservedName;
  }
  if (size > kLargestMember) return PacketProblem::kMemberTooLarge;
  return PacketProblem::kNone;
}

bool LeavesDirectory(std::string_view path) { return path.empty() || StartsAtRoot(path) || ClimbsOut(path); }

std::string_view FlatName(std::string_view name) {
  const size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

const char* DescribeProblem(PacketProblem problem) {
  switch (problem) {
    case PacketProblem::kNone: return "no problem";
    case PacketProblem::kNotAZip: return "no zip archive";
    case PacketProblem::kDamaged: return "a damaged or unreadable archive";
    case PacketProblem::kMemberTooLarge: return "a member larger than a packet's bound";
    case PacketProblem::kUnsafeName: return "an unsafe member name";
    case PacketProblem::kPacketTooLarge: return "an archive larger than a packet's bound";
    case PacketProblem::kReservedName: return "a member named as a hidden file or a download archive";
    case PacketProblem::kNotPlainFile: return "a member that is no plain file";
    case PacketProblem::kTooManyMembers: return "too many members";
    case PacketProblem::kTooMuchToUnpack: return "more to unpack than a packet's bound";
    case PacketProblem::kSharedData: return "members sharing their data";
  }
  return "";
}

}  // namespace data
