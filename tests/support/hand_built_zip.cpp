// Hand-built zip archives, field by field.
#include "tests/support/hand_built_zip.hpp"

namespace test_support {

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is folded in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutField(std::string& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PatchField(std::string& archive, size_t offset, uint32_t value, int width) {
  std::string field;
  PutField(field, value, width);
  // Replaces exactly as many bytes as it writes, so the archive keeps its length and the offsets
  // stored elsewhere in it stay true.
  archive.replace(offset, field.size(), field);
}

std::string BuildZip(const std::vector<ZipMember>& members) {
  std::string archive, directory;
  for (const ZipMember& member : members) {
    // Taken before anything of this member is appended, because the directory entry must point at
    // the start of its local header.
    uint32_t offset = static_cast<uint32_t>(archive.size());
    // The changed checksum goes into both headers, so they agree with each other and only the data
    // contradicts them.
    uint32_t crc = Crc32(member.data) + member.crc_change;
    auto size = static_cast<uint32_t>(member.data.size());
    auto name_length = static_cast<uint32_t>(member.name.size());
    PutField(archive, 0x04034b50, 4);
    // Version, flags, method 0 (stored), time and date; 0x21 is 1 << 5 | 1, month 1 and day 1 of
    // 1980, the earliest DOS date.
    for (uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) PutField(archive, field, 2);
    for (uint32_t field : {crc, size, size}) PutField(archive, field, 4);
    PutField(archive, name_length, 2);
    PutField(archive, 0, 2);
    archive += member.name + member.data;
    PutField(directory, 0x02014b50, 4);
    // The host is the high byte of "made by": host 3 gives 0x031E.
    for (uint32_t field : {(uint32_t{member.host} << 8) | 30u, 20u, 0u, 0u, 0u, 0x21u}) PutField(directory, field, 2);
    for (uint32_t field : {crc, size, size}) PutField(directory, field, 4);
    auto extra_length = static_cast<uint32_t>(member.extra.size());
    for (uint32_t field : {name_length, extra_length, 0u, 0u, 0u}) PutField(directory, field, 2);
    // The Unix mode sits in the upper half of the external attributes: 0100644 is 0x81A4 and is
    // stored as 0x81A40000.
    PutField(directory, member.unix_mode << 16, 4);
    PutField(directory, offset, 4);
    directory += member.name + member.extra;
  }
  auto count = static_cast<uint32_t>(members.size());
  std::string end;
  PutField(end, 0x06054b50, 4);
  for (uint32_t field : {0u, 0u, count, count}) PutField(end, field, 2);
  PutField(end, static_cast<uint32_t>(directory.size()), 4);
  PutField(end, static_cast<uint32_t>(archive.size()), 4);
  PutField(end, 0, 2);
  return archive + directory + end;
}

std::string AsiUnixBlock(uint32_t unix_mode) {
  std::string block;
  PutField(block, 0x756e, 2);
  // The length covers what follows it: 4 + 2 + 4 + 2 + 2 = 14 bytes.
  PutField(block, 14, 2);
  PutField(block, 0, 4);  // CRC of the rest, not checked by Info-ZIP
  PutField(block, unix_mode, 2);
  PutField(block, 0, 4);
  PutField(block, 0, 2);
  PutField(block, 0, 2);
  return block;
}

std::string WithSharedEntries(const std::string& one_member_archive, int copies) {
  const size_t directory = FirstDirectoryEntry(one_member_archive);
  const size_t end = one_member_archive.find("PK\x05\x06");
  std::string archive = one_member_archive.substr(0, directory);
  for (int copy = 0; copy < copies; ++copy) archive += one_member_archive.substr(directory, end - directory);
  std::string tail = one_member_archive.substr(end);
  // Offsets 8 and 10 hold the two entry counts and 12 the directory size; three copies of a
  // 50-byte entry give 3, 3 and 150. The directory's own offset needs no patch, since the copies
  // start where the single entry did.
  PatchField(tail, 8, static_cast<uint32_t>(copies), 2);
  PatchField(tail, 10, static_cast<uint32_t>(copies), 2);
  PatchField(tail, 12, static_cast<uint32_t>(static_cast<size_t>(copies) * (end - directory)), 4);
  return archive + tail;
}

size_t FirstDirectoryEntry(const std::string& archive) { return archive.find("PK\x01\x02"); }

}  // namespace test_support
