// The rules a restaurant packet (a zip archive) keeps before any member of
// it is unpacked: its layout read from its own bytes, and every member's
// name, type and size. Pure code, and the one place of these rules: the
// door's unpacker, the terminal viewer and the browser page's reader (built
// for WebAssembly) all ask it, so that a packet one of them refuses none
// of them shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// Bounds on one packet: far above a restaurant's five screens (a few
// kilobytes to a few hundred) and temp.dat, far below what fills a disk or
// a browser's memory. A member is no larger than the largest screen file
// the door sends.
inline constexpr uint64_t kLargestPacket = 16u << 20;    // the archive's own bytes
inline constexpr uint64_t kLargestMember = 1u << 20;     // one member unpacked
inline constexpr uint64_t kLargestUnpacked = 16u << 20;  // every member unpacked
inline constexpr size_t kMostMembers = 64;
// The central directory of kMostMembers members with long names fits easily.
inline constexpr uint32_t kLargestDirectory = 256u << 10;

// Why a packet is refused. The order is fixed: the viewer's exit codes
// follow it.
enum class PacketProblem : uint8_t {
  kNone,
  kNotAZip,          // no zip archive: no end record
  kDamaged,          // a layout no reader agrees on, an encrypted member, bad data or checksum
  kMemberTooLarge,   // a member larger than kLargestMember
  kUnsafeName,       // a member named with a path that climbs out or starts at a root, or with control bytes
  kPacketTooLarge,   // an archive larger than kLargestPacket
  kReservedName,     // a member named as a hidden file or as a download archive (NAME.dnr)
  kNotPlainFile,     // a member that is a link, a device, a FIFO or a socket by its recorded mode
  kTooManyMembers,   // more than kMostMembers members
  kTooMuchToUnpack,  // the members together larger than kLargestUnpacked
  kSharedData,       // members whose recorded data overlap (one member's bytes unpacked many times)
};

// One member as its central directory entry and local header record it,
// once the two agree.
struct PacketEntry {
  std::string name;  // as recorded, directories included
  uint16_t flags = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint32_t packed_size = 0;
  uint32_t size = 0;
  uint64_t header_offset = 0;  // its local header
  uint64_t data_offset = 0;    // the first byte of its data
  bool directory = false;      // a name ending in '/': nothing to unpack
};

struct PacketLayout {
  PacketProblem problem = PacketProblem::kNone;
  std::string member;  // the member a problem concerns; empty for the whole archive
  std::vector<PacketEntry> entries;
};

// Reads and checks the archive's layout from its bytes: one end record at
// its very end (no bytes after it, none between the directory and it, no
// split or ZIP64 archive), a central directory that its entries fill
// exactly, each entry's local header agreeing with it (name, method, flags,
// checksum and sizes) and each member's data inside the archive and apart
// from every other member's; then every member by the rules below and the
// claimed sizes against the bounds. The sizes an archive claims may lie:
// whoever unpacks counts the real bytes against the same bounds.
PacketLayout ReadPacketLayout(std::string_view archive);

// The rules for one member's name and claimed size: kUnsafeName for an
// empty name, control bytes, a root or a drive, a ".." component;
// kReservedName when the file it is unpacked as (the part after the last
// '/' or '\') begins with a dot or is named like a download archive
// (".dnr"); kMemberTooLarge past kLargestMember. The name is the worse news.
PacketProblem CheckMember(std::string_view name, uint64_t size);

// True when the path (DOS or native) leaves the directory it is taken in:
// empty, starting at a root or a drive, or with a ".." component anywhere.
// The rule for a member's name, and for the paths the stand-ins are given.
bool LeavesDirectory(std::string_view path);

// The name a member is unpacked as: the part after its last '/' or '\'.
std::string_view FlatName(std::string_view name);

// A short description of a problem ("an unsafe member name"), for messages.
const char* DescribeProblem(PacketProblem problem);

}  // namespace data
