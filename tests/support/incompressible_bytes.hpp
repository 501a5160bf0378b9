// Test support: bytes that deflate cannot shrink, so that an archive of
// them is as large as they are (a packet far larger than a line holds).
#pragma once

#include <cstddef>
#include <string>

namespace test_support {

// The same bytes for the same size, from a fixed xorshift sequence.
std::string IncompressibleBytes(size_t size);

}  // namespace test_support
