/*
 * Fills a string with the low byte of each generator step.
 */
#include "tests/support/incompressible_bytes.hpp"

#include <cstdint>

namespace test_support {

std::string IncompressibleBytes(size_t size) {
  std::string bytes(size, '\0');
  // Xorshift maps zero to zero, so the seed must not be zero.
  uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state & 0xFF);
  }
  return bytes;
}

}  // namespace test_support
