// Code page 437 as Unicode, for showing LocalScreen on the sysop's UTF-8
// terminal. The caller's line never goes through this: callers get the
// code page 437 bytes themselves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// The Unicode code point of a code page 437 byte, control range glyphs included.
char32_t Cp437ToUnicode(uint8_t byte);

// Writes the UTF-8 form of a code page 437 byte into out (room for 4 bytes);
// returns its length.
size_t Cp437ToUtf8(uint8_t byte, char* out);

}  // namespace toolkit
