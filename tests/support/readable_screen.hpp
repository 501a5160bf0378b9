// Test support: screen rows with the code page 437 line characters shown as
// ASCII, so that expected rows in tests read as the screen looks.
#pragma once

#include <string>

namespace test_support {

// Corners become '+', the horizontal line '-', the vertical line '|'; every
// other byte stays as it is.
std::string ReadableRow(const std::string& row);

}  // namespace test_support
