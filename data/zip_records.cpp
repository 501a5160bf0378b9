// The zip records a writer lays out, field by field, little-endian.
#include "data/zip_records.hpp"

#include <zlib.h>

#include "data/zip_format.hpp"
#include "platform/little_endian.hpp"

namespace data::zip {
namespace {

// Made on Unix (3) by a writer of version 6.3, which Info-ZIP and PKZIP
// read as their own; stored data needs a reader of 1.0, deflated of 2.0.
constexpr uint16_t kMadeBy = (3 << 8) | 63;
constexpr uint16_t kStoredNeeds = 10;
constexpr uint16_t kDeflatedNeeds = 20;
constexpr int kFirstDosYear = 1980;

uint16_t NeededVersion(const MemberRecord& member) {
  return member.method == kDeflated ? kDeflatedNeeds : kStoredNeeds;
}

// The fields local header and directory entry share, from the version
// needed on: flags, method, time, date, checksum, sizes, name length and
// an empty extra field.
void AppendSharedFields(std::string& out, const MemberRecord& member) {
  platform::Append16(out, NeededVersion(member));
  platform::Append16(out, member.flags);
  platform::Append16(out, member.method);
  platform::Append16(out, member.dos_time);
  platform::Append16(out, member.dos_date);
  platform::Append32(out, member.crc);
  platform::Append32(out, member.packed_size);
  platform::Append32(out, member.size);
  platform::Append16(out, static_cast<uint32_t>(member.name.size()));
  platform::Append16(out, 0);  // no extra field
}

}  // namespace

DosStamp DosStampOf(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr || local.tm_year + 1900 < kFirstDosYear) {
    return DosStamp{0, (1 << 5) | 1};  // 1980-01-01 00:00
  }
  DosStamp stamp;
  stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  stamp.date =
      static_cast<uint16_t>(((local.tm_year + 1900 - kFirstDosYear) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return stamp;
}

std::string LocalHeader(const MemberRecord& member) {
  std::string out;
  platform::Append32(out, kLocalSignature);
  AppendSharedFields(out, member);
  out += member.name;
  return out;
}

std::string DirectoryEntry(const MemberRecord& member) {
  std::string out;
  platform::Append32(out, kDirectorySignature);
  platform::Append16(out, kMadeBy);
  AppendSharedFields(out, member);
  platform::Append16(out, 0);  // no comment
  platform::Append16(out, 0);  // disk 0
  platform::Append16(out, 0);  // no internal attributes
  platform::Append32(out, member.unix_mode << 16);
  platform::Append32(out, member.header_offset);
  out += member.name;
  return out;
}

std::string EndRecord(uint16_t count, uint32_t directory_size, uint32_t directory_offset) {
  std::string out;
  platform::Append32(out, kEndSignature);
  platform::Append16(out, 0);  // this disk
  platform::Append16(out, 0);  // the directory's disk
  platform::Append16(out, count);
  platform::Append16(out, count);
  platform::Append32(out, directory_size);
  platform::Append32(out, directory_offset);
  platform::Append16(out, 0);  // no comment
  return out;
}

std::optional<std::string> RawDeflated(std::string_view bytes, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (!finished) return std::nullopt;
  return packed;
}

uint32_t Crc32Of(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace data::zip
