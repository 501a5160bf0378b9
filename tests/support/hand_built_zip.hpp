// Zip archives built byte by byte for the tests: member names, modes,
// hosts and checksums that no archiver would write, for the packet rules
// and the unpacker to refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// One member of a hand-built zip archive, stored (not compressed).
struct ZipMember {
  std::string name;
  std::string data;
  uint32_t unix_mode;       // 0100644 for a file, 0120777 for a link (data = target)
  uint8_t host = 3;         // the "made by" system: 0 MS-DOS, 2 VMS, 3 Unix, 10 NTFS
  std::string extra = {};   // the member's extra field in the central directory
  uint32_t crc_change = 0;  // added to the true CRC, to make the data fail its check
};

uint32_t Crc32(const std::string& bytes);

// Appends the value as a little-endian field of that many bytes.
void PutField(std::string& out, uint32_t value, int width);

// Overwrites the little-endian field of that width at the offset.
void PatchField(std::string& archive, size_t offset, uint32_t value, int width);

// A stored zip archive with exactly the members given.
std::string BuildZip(const std::vector<ZipMember>& members);

// An ASi Unix extra-field block that gives the member the Unix mode (Info-ZIP
// reads it when the external attributes carry no mode).
std::string AsiUnixBlock(uint32_t unix_mode);

// The archive of one member with its central directory entry there copies
// times, every copy pointing at the one local header and its data: in small,
// the archive of many entries that unpacks one member's bytes again and again.
std::string WithSharedEntries(const std::string& one_member_archive, int copies);

// The offset of the first central-directory entry of an archive.
size_t FirstDirectoryEntry(const std::string& archive);

}  // namespace test_support
