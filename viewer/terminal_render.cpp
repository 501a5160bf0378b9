// Rendering a screen model for a terminal. The colour changes come from the
// toolkit's shortest ANSI colour change, the UTF-8 forms from its code page
// 437 table.
#include "viewer/terminal_render.hpp"

#include <cctype>
#include <string>

#include "platform/dos_names.hpp"
#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/cp437.hpp"

namespace viewer {
namespace {

// The control bytes a BBS terminal shows as the PC's glyphs rather than
// acting on them; the rest (bell, backspace, tab, line ends, form feed,
// shifts, cancel, escape, the AVATAR lead-ins, DEL) would move or change the
// terminal, so their cells go out as blanks.
bool ShownAsGlyph(uint8_t byte) {
  return (byte >= 0x01 && byte <= 0x06) || (byte >= 0x10 && byte <= 0x15) || byte == 0x17 ||
         (byte >= 0x1C && byte <= 0x1F);
}

// Appends one cell's character in the encoding.
void AppendCharacter(std::string& out, uint8_t byte, TerminalEncoding encoding) {
  if (encoding == TerminalEncoding::kUtf8) {
    char utf8[4];
    out.append(utf8, toolkit::Cp437ToUtf8(byte, utf8));
    return;
  }
  const bool control = byte < 0x20 || byte == 0x7F;
  out += static_cast<char>(control && !ShownAsGlyph(byte) ? ' ' : byte);
}

// True when a locale name's character set is UTF-8 ("en_US.UTF-8", "C.utf8").
bool NamesUtf8(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += platform::FoldCase(c);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// True for the locales that name no character set of a terminal.
bool NamesNoTerminal(std::string_view locale) { return locale == "C" || locale == "POSIX"; }

}  // namespace

// The first locale variable that is set and not empty decides.
std::optional<TerminalEncoding> EncodingForLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value == nullptr || *value == '\0') continue;
    if (NamesNoTerminal(value)) return std::nullopt;
    return NamesUtf8(value) ? TerminalEncoding::kUtf8 : TerminalEncoding::kCp437;
  }
  return std::nullopt;
}

// Row by row from the top: a cursor position, then the cells with the colour changes between them.
std::string RenderScreen(const toolkit::ScreenModel& screen, TerminalEncoding encoding, int rows, int top, int left) {
  std::string out = "\x1b[?25l\x1b[0m";
  int16_t current = 7;  // after ESC [ 0 m
  for (int row = 1; row <= rows; ++row) {
    out += "\x1b[" + std::to_string(top + row - 1) + ";" + std::to_string(left) + "H";
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      const toolkit::Cell cell = screen.At(row, column);
      char change[toolkit::kMaxAnsiColourChange];
      out.append(change, toolkit::BuildAnsiColourChange(current, cell.attribute, change));
      current = cell.attribute;
      AppendCharacter(out, cell.character, encoding);
    }
  }
  return out;
}

std::string_view TerminalTake() { return "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J"; }

std::string_view TerminalClear() { return "\x1b[0m\x1b[2J"; }

std::string_view TerminalRestore() { return "\x1b[0m\x1b[?25h\x1b[?1049l"; }

}  // namespace viewer
