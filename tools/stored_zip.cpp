// Stored (uncompressed) zip archives, laid out field by field little-endian.
// Pure code: builds bytes in memory.
#include "tools/stored_zip.hpp"

#include <array>
#include <utility>
#include <cstdint>

#include "platform/little_endian.hpp"

namespace tools {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 10;  // 1.0: stored members
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMadeByUnix = 3 << 8;
constexpr uint32_t kUnixRegularFile = 0100000;

// The table of the reflected CRC-32 polynomial, one entry per byte value.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The DOS time and date words of a local time (1980 at the earliest).
std::pair<uint16_t, uint16_t> DosTimeAndDate(std::time_t modified) {
  std::tm local{};
  if (const std::tm* broken_down = std::localtime(&modified)) local = *broken_down;
  if (local.tm_year < 80) return {0, (1 << 5) | 1};  // 1 January 1980
  uint16_t time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  uint16_t date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {time, date};
}

// The fields that the local and the central header share, from the version needed on.
void PutCommonFields(std::string& out, const ZipMember& member, uint32_t crc, std::pair<uint16_t, uint16_t> stamp) {
  platform::Append16(out, kVersionNeeded);
  platform::Append16(out, 0);  // flags
  platform::Append16(out, kMethodStored);
  platform::Append16(out, stamp.first);
  platform::Append16(out, stamp.second);
  platform::Append32(out, crc);
  platform::Append32(out, static_cast<uint32_t>(member.bytes.size()));  // compressed size
  platform::Append32(out, static_cast<uint32_t>(member.bytes.size()));  // uncompressed size
  platform::Append16(out, static_cast<uint32_t>(member.name.size()));
  platform::Append16(out, 0);  // extra field length
}

}  // namespace

// CRC-32 over the bytes.
uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (char byte : bytes) c = kCrcTable[(c ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Lays out the members, then the central directory pointing back at them.
std::string BuildStoredZip(const std::vector<ZipMember>& members, std::time_t modified) {
  const auto stamp = DosTimeAndDate(modified);
  std::string archive;
  std::string directory;
  for (const ZipMember& member : members) {
    const uint32_t crc = Crc32(member.bytes);
    const uint32_t local_header_offset = static_cast<uint32_t>(archive.size());
    platform::Append32(archive, kLocalHeaderSignature);
    PutCommonFields(archive, member, crc, stamp);
    archive += member.name;
    archive += member.bytes;

    platform::Append32(directory, kCentralHeaderSignature);
    // Made by MS-DOS, or by Unix when the member carries permissions.
    platform::Append16(directory, (member.permissions != 0 ? kMadeByUnix : 0) | kVersionNeeded);
    PutCommonFields(directory, member, crc, stamp);
    platform::Append16(directory, 0);  // comment length
    platform::Append16(directory, 0);  // disk number
    platform::Append16(directory, 0);  // internal attributes
    platform::Append32(directory, member.permissions != 0 ? (kUnixRegularFile | member.permissions) << 16 : 0);
    platform::Append32(directory, local_header_offset);
    directory += member.name;
  }
  const uint32_t directory_offset = static_cast<uint32_t>(archive.size());
  archive += directory;
  platform::Append32(archive, kEndOfDirectorySignature);
  platform::Append16(archive, 0);  // this disk
  platform::Append16(archive, 0);  // disk with the directory
  platform::Append16(archive, static_cast<uint32_t>(members.size()));
  platform::Append16(archive, static_cast<uint32_t>(members.size()));
  platform::Append32(archive, static_cast<uint32_t>(directory.size()));
  platform::Append32(archive, directory_offset);
  platform::Append16(archive, 0);  // comment length
  return archive;
}

}  // namespace tools
