// Test support: line characters shown as ASCII.
#include "tests/support/readable_screen.hpp"

namespace test_support {

std::string ReadableRow(const std::string& row) {
  std::string out = row;
  for (char& c : out) {
    switch (static_cast<unsigned char>(c)) {
      case 0xDA:
      case 0xBF:
      case 0xC0:
      case 0xD9: c = '+'; break;
      case 0xC4: c = '-'; break;
      case 0xB3: c = '|'; break;
      default: break;
    }
  }
  return out;
}

}  // namespace test_support
