// Colour codes of formatted output and the bytes of a colour change: pure
// functions, no line and no screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace toolkit {

constexpr char kColourDelimiter = '`';

// The ANSI colour number of each PC colour number (blue is 1 on the PC, 4 in
// ANSI). The table is its own inverse: it also gives an ANSI number's PC colour.
inline constexpr std::array<uint8_t, 8> kAnsiColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Parses the words of a colour code starting just behind its opening
// backtick. Returns the attribute; *stop receives the offset of the closing
// backtick or of the end of the text.
uint8_t ParseColourCode(const char* text, size_t* stop);

// The longest Select Graphic Rendition sequence BuildAnsiColourChange writes.
constexpr size_t kMaxAnsiColourChange = 16;

// Writes the ANSI sequence that takes the caller's screen from `current`
// (-1: unknown) to `next`, the shortest the rules allow, into out. Returns
// its length; 0 when nothing needs sending.
size_t BuildAnsiColourChange(int16_t current, uint8_t next, char* out);

}  // namespace toolkit
