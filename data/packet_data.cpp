// A member's data copied or inflated, counted against the member bound as
// it comes, and checked against its record.
#include "data/packet_data.hpp"

#include <zlib.h>

#include "data/zip_format.hpp"
#include "data/zip_records.hpp"

namespace data {
namespace {

constexpr size_t kPiece = 65536;

// Inflates the raw deflate stream into bytes, at most kLargestMember of
// them; false (bytes then past the bound or partial) when the stream is
// bad or does not end exactly at the end of the data.
bool Inflate(std::string_view packed, std::string& bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int result = Z_OK;
  while (result == Z_OK && bytes.size() <= kLargestMember) {
    const size_t start = bytes.size();
    bytes.resize(start + kPiece);
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data() + start);
    stream.avail_out = static_cast<uInt>(kPiece);
    result = inflate(&stream, Z_NO_FLUSH);
    bytes.resize(start + kPiece - stream.avail_out);
    if (result == Z_OK && bytes.size() == start && stream.avail_in == 0) break;  // the data ended inside the stream
  }
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole;
}

}  // namespace

PacketProblem UnpackMemberData(std::string_view archive, const PacketEntry& entry, std::string& bytes) {
  bytes.clear();
  const std::string_view packed = archive.substr(entry.data_offset, entry.packed_size);
  bool whole = true;
  if (entry.method == zip::kStored) {
    if (packed.size() > kLargestMember) return PacketProblem::kMemberTooLarge;
    bytes.assign(packed);
  } else {
    whole = Inflate(packed, bytes);
  }
  if (bytes.size() > kLargestMember) return PacketProblem::kMemberTooLarge;
  if (!whole || bytes.size() != entry.size || zip::Crc32Of(bytes) != entry.crc) return PacketProblem::kDamaged;
  return PacketProblem::kNone;
}

}  // namespace data
