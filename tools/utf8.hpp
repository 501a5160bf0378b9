// UTF-8 as the guide tool reads it: the guide's texts, the names it packs.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// What NextCodePoint gives for a byte sequence that is no UTF-8.
constexpr char32_t kBadCodePoint = 0xFFFFFFFF;

// Decodes the UTF-8 code point at position and moves position past it;
// kBadCodePoint for a bad or cut-short sequence.
char32_t NextCodePoint(const std::string& text, size_t& position);

}  // namespace tools
