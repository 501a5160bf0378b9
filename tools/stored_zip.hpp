// A minimal zip archive writer: members stored without compression, as any
// unzip reads them. Used by the sysop's guide tool for packets and the
// offline viewer archive.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tools {

struct ZipMember {
  std::string name;   // stored name, without directories
  std::string bytes;  // content
  // Unix permission bits to restore on extraction (0755 for a script); 0
  // records none, and the extracting side uses its defaults.
  uint32_t permissions = 0;
};

// The CRC-32 of the bytes, as zip archives record it.
uint32_t Crc32(const std::string& bytes);

// The archive's bytes: one local header and the data per member, then the
// central directory and its end record. Every member carries the given time.
std::string BuildStoredZip(const std::vector<ZipMember>& members, std::time_t modified);

}  // namespace tools
