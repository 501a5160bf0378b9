// Decoding UTF-8 one code point at a time.
#include "tools/utf8.hpp"

#include <cstdint>

namespace tools {

// Moves position past the bytes it used, at least one even on failure, so a caller's loop ends.
// Position must start below text.size().
char32_t NextCodePoint(const std::string& text, size_t& position) {
  const auto lead = static_cast<uint8_t>(text[position++]);
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  if (extra < 0) return kBadCodePoint;
  // Keeps the lead's payload bits: 0xC3 & 0x1F is 3, and a following 0xA9 makes 0xE9.
  char32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (position >= text.size() || (static_cast<uint8_t>(text[position]) >> 6) != 2) return kBadCodePoint;
    code_point = (code_point << 6) | (static_cast<uint8_t>(text[position++]) & 0x3F);
  }
  return code_point;
}

}  // namespace tools
