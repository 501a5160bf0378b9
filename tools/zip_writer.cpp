// Zip archives built in memory: each member deflated with zlib (stored when
// that would not shrink it), laid out with the packer's zip records.
#include "tools/zip_writer.hpp"

#include "data/zip_format.hpp"
#include "data/zip_records.hpp"
#include "tools/utf8.hpp"

namespace tools {

namespace {

constexpr uint32_t kUnixRegularFile = 0100000;
constexpr uint32_t kPlainFilePermissions = 0644;
// Packets are made once and sent many times: the smallest zlib makes.
constexpr int kDeflateLevel = 9;

// True when the name is valid UTF-8 and not plain ASCII: it is marked so,
// and every other name goes in as its bytes, whatever control bytes it holds.
bool IsUtf8BeyondAscii(const std::string& name) {
  bool beyond_ascii = false;
  for (size_t at = 0; at < name.size();) {
    const size_t start = at;
    if (NextCodePoint(name, at) == kBadCodePoint) return false;
    beyond_ascii = beyond_ascii || at - start > 1;
  }
  return beyond_ascii;
}

}  // namespace

std::optional<std::string> BuildZip(const std::vector<ZipMember>& members, std::time_t modified) {
  if (members.size() > data::zip::kMostRecordedMembers) return std::nullopt;
  const data::zip::DosStamp stamp = data::zip::DosStampOf(modified);
  std::string archive, directory;
  for (const ZipMember& member : members) {
    if (member.bytes.size() > data::zip::kLargestRecordedOffset) return std::nullopt;
    const std::optional<std::string> deflated = data::zip::RawDeflated(member.bytes, kDeflateLevel);
    if (!deflated) return std::nullopt;
    const bool shrinks = deflated->size() < member.bytes.size();
    data::zip::MemberRecord record;
    record.name = member.name;
    record.flags = static_cast<uint16_t>((IsUtf8BeyondAscii(member.name) ? data::zip::kUtf8NameFlag : 0) |
                                         (shrinks ? data::zip::kMostDeflatedFlag : 0));
    record.method = shrinks ? data::zip::kDeflated : data::zip::kStored;
    record.crc = data::zip::Crc32Of(member.bytes);
    record.packed_size = static_cast<uint32_t>(shrinks ? deflated->size() : member.bytes.size());
    record.size = static_cast<uint32_t>(member.bytes.size());
    record.dos_time = stamp.time;
    record.dos_date = stamp.date;
    record.unix_mode = kUnixRegularFile | (member.permissions != 0 ? member.permissions : kPlainFilePermissions);
    record.header_offset = static_cast<uint32_t>(archive.size());
    archive += data::zip::LocalHeader(record);
    archive += shrinks ? *deflated : member.bytes;
    directory += data::zip::DirectoryEntry(record);
    if (archive.size() + directory.size() > data::zip::kLargestRecordedOffset) return std::nullopt;
  }
  const auto directory_offset = static_cast<uint32_t>(archive.size());
  archive += directory;
  archive += data::zip::EndRecord(static_cast<uint16_t>(members.size()), static_cast<uint32_t>(directory.size()),
                                  directory_offset);
  return archive;
}

}  // namespace tools
