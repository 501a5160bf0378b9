// The caller's terminal profile: code page 437 bytes as they are (BBS
// terminals), or UTF-8 for xterm-class terminals, translated at the line's
// edge. The translators are pure and keep their state between writes and
// reads, so a sequence or a character split across them is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

enum class CallerTerminal : uint8_t { kCp437, kUtf8, kDetect };

// The setting's value by name, any case: "CP437", "UTF-8" (or "UTF8"),
// "DETECT". False for any other.
bool ParseCallerTerminal(std::string_view text, CallerTerminal* terminal);

// What a form feed becomes for a UTF-8 terminal, which takes a form feed as a
// line feed: grey on black (the colour a clear leaves), the screen erased in
// it, the cursor home.
inline constexpr char kUtf8ClearScreen[] = "\x1b[0;37;40m\x1b[2J\x1b[H";

// Code page 437 output to UTF-8: printed bytes (the control range's glyphs
// included) as their characters; CR, LF, ESC, BEL, BS, TAB and NUL as they
// are; escape sequences untouched; a form feed as kUtf8ClearScreen.
class Cp437ToUtf8Output {
 public:
  void Translate(const uint8_t* bytes, size_t length, std::string& out);

 private:
  enum class State : uint8_t { kGround, kEscape, kSequence };
  State state_ = State::kGround;
};

// UTF-8 input to code page 437: ASCII as it is, a character code page 437
// holds as its byte, any other character and malformed bytes (overlong
// forms and surrogates among them) dropped.
class Utf8ToCp437Input {
 public:
  // Appends the code page 437 bytes of the input to out.
  void Translate(const uint8_t* bytes, size_t length, std::string& out);

 private:
  void StartCharacter(uint8_t byte, std::string& out);

  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  uint8_t continuation_low_ = 0x80;  // the range the next continuation byte must keep
  uint8_t continuation_high_ = 0xbf;
};

// The code page 437 byte of a Unicode character, 0 when it has none (byte
// 0x80-0xFF, or ASCII for itself).
uint8_t UnicodeToCp437(char32_t code_point);

// The probe's bytes: at column 1 a character two bytes long in UTF-8, then
// the request for the cursor's position. A UTF-8 terminal shows one
// character (the report's column is 2), a code page 437 one shows two.
inline constexpr char kTerminalProbe[] = "\r\xc3\xa4\x1b[6n";
// What erases the probe's character(s) afterwards.
inline constexpr char kTerminalProbeErase[] = "\r  \r";
// The column a UTF-8 terminal reports after the probe.
inline constexpr int kUtf8ProbeColumn = 2;

// The column of the first complete cursor position report (ESC [ row ; col
// R) in the bytes, -1 while there is none.
int CursorReportColumn(std::string_view bytes);

}  // namespace toolkit
