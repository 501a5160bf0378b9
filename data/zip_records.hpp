// The records a zip archive's writer lays out around each member's data:
// the local header before it, the central directory entry and the end
// record after all of them; a member's data deflated in memory, and its
// checksum.
// Archives written so are what the packet reader takes (no ZIP64, no
// extra fields, no data descriptors). The deflate is zlib's; like the
// packet's unpacking, it leaves linking zlib to the programs that call it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace data::zip {

// One member as its records name it.
struct MemberRecord {
  std::string_view name;
  uint16_t flags = 0;   // kUtf8NameFlag, kMostDeflatedFlag or none
  uint16_t method = 0;  // kStored or kDeflated
  uint32_t crc = 0;
  uint32_t packed_size = 0;
  uint32_t size = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t unix_mode = 0;      // its type and permission bits, kept in the external attributes
  uint32_t header_offset = 0;  // where its local header starts
};

// Flag bit 11: the name is UTF-8 (else a reader takes it for code page 437).
constexpr uint16_t kUtf8NameFlag = 0x800;
// Flag bit 1 of a deflated member: deflated at the highest level.
constexpr uint16_t kMostDeflatedFlag = 0x02;

// The largest number of members and the largest offset or size the
// records can name without ZIP64.
constexpr uint32_t kMostRecordedMembers = 0xFFFF;
constexpr uint64_t kLargestRecordedOffset = 0xFFFFFFFE;

// The DOS date and time of a moment in local time, as zip records keep
// it (two-second steps; 1980 for anything earlier).
struct DosStamp {
  uint16_t time = 0;
  uint16_t date = 0;
};
DosStamp DosStampOf(std::time_t moment);

// The local header and the name: the bytes before the member's data. Its
// length depends on the name alone, so a writer may put it down before the
// data and write it again over itself once the checksum and sizes are known.
std::string LocalHeader(const MemberRecord& member);

// The central directory entry of the member.
std::string DirectoryEntry(const MemberRecord& member);

// The end record of a directory of count entries, directory_size bytes
// long, starting at directory_offset.
std::string EndRecord(uint16_t count, uint32_t directory_size, uint32_t directory_offset);

// The bytes deflated at the level as a member's data holds them (a raw
// deflate stream), with the most memory zlib takes for it; nothing when
// zlib fails.
std::optional<std::string> RawDeflated(std::string_view bytes, int level);

// The CRC-32 of the bytes, as a member's records carry it.
uint32_t Crc32Of(std::string_view bytes);

}  // namespace data::zip
