// Zip archives with deflated members, laid out with the packer's zip
// records: the guide tool's packets and the offline viewer archive, read by
// Info-ZIP unzip, by the door's pkunzip and dnrview (data/packet_data) and
// by the viewer page.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ZipMember {
  std::string name;   // stored name, without directories
  std::string bytes;  // content
  // Unix permission bits to restore on extraction (0755 for a script); 0
  // gives a plain file's 0644.
  uint32_t permissions = 0;
};

// The archive's bytes, every member deflated (stored where that would not
// shrink it), made by Unix as a regular file, carrying the given time;
// nothing when zlib fails or the archive would need ZIP64.
std::optional<std::string> BuildZip(const std::vector<ZipMember>& members, std::time_t modified);

}  // namespace tools
