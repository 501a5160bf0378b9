// Raw deflate streams, as zip members hold their data, for the tests that
// build deflated members themselves (zlib at its usual level; the programs
// that use it link zlib).
#pragma once

#include <string>

namespace test_support {

std::string RawDeflated(const std::string& bytes);

}  // namespace test_support
