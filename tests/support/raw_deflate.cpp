/*
 * Compresses a whole string in one call, into a buffer sized beforehand for the worst case.
 */
#include "tests/support/raw_deflate.hpp"

#include <zlib.h>

namespace test_support {

std::string RawDeflated(const std::string& bytes) {
  z_stream stream{};
  // Negative window bits leave out the zlib header and trailer.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer from its bound to the bytes really produced.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

}  // namespace test_support
