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

// What a form feed becomes for a terminal that takes a form feed as a line
// feed (xterm-class terminals; a BBS terminal homes the cursor on it): grey
// on black (the colour a clear leaves), the screen erased in it, the cursor
// home. Every ANSI terminal obeys it.
inline constexpr char kAnsiClearScreen[] = "\x1b[0;37;40m\x1b[2J\x1b[H";

// The door's code page 437 output as the caller's terminal takes it. For a
// UTF-8 terminal: printed bytes (the control range's glyphs included) as
// their characters; CR, LF, ESC, BEL, BS, TAB and NUL as they are; escape
// sequences untouched; a form feed as kAnsiClearScreen. For a code page 437
// terminal that does not home on a form feed: every byte as it is but a
// form feed outside an escape sequence, which becomes kAnsiClearScreen.
class CallerOutput {
 public:
  enum class Characters : uint8_t { kUtf8, kCp437 };
  explicit CallerOutput(Characters characters = Characters::kUtf8) : characters_(characters) {}
  void Translate(const uint8_t* bytes, size_t length, std::string& out);

 private:
  enum class State : uint8_t { kGround, kEscape, kSequence };
  Characters characters_;
  State state_ = State::kGround;
};

// UTF-8 input to code page 437: ASCII as it is, a character code page 437
// holds as its byte, any other character and malformed bytes dropped.
class Utf8ToCp437Input {
 public:
  // Appends the code page 437 bytes of the input to out.
  void Translate(const uint8_t* bytes, size_t length, std::string& out);

 private:
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
};

// The code page 437 byte of a Unicode character, 0 when it has none (byte
// 0x80-0xFF, or ASCII for itself).
uint8_t UnicodeToCp437(char32_t code_point);

// The probe's bytes, three requests for the cursor's position in one go:
// - at column 1 a character two bytes long in UTF-8: a UTF-8 terminal shows
//   one character (the report's column is 2), a code page 437 one two (3);
//   a host that translates code page 437 for a UTF-8 caller shows two too;
// - a line feed: the column stays, unless the line turns LF into CR LF (a
//   host that rewrites line ends), which brings it back to 1;
// - a blank and a form feed: a BBS terminal homes the cursor (column 1), an
//   xterm-class terminal takes it as a line feed (the column stays).
inline constexpr char kTerminalProbe[] = "\r\xc3\xa4\x1b[6n\n\x1b[6n \f\x1b[6n";
// The number of reports the probe asks for.
inline constexpr int kTerminalProbeReports = 3;
// What erases the probe's character(s) afterwards.
inline constexpr char kTerminalProbeErase[] = "\r  \r";

// What the probe's reports tell.
struct ProbeAnswer {
  bool answered = false;           // the first report came
  bool utf8 = false;               // the two-byte character showed as one
  bool line_feed_returns = false;  // an LF brought the cursor back to column 1
  bool form_feed_homes = true;     // a form feed took the cursor to column 1 (also without a report)
};

// The probe's answer from the terminal's bytes (reports in order, anything
// between them passed over).
ProbeAnswer ReadProbeAnswer(std::string_view bytes);

// The columns of the complete cursor position reports (ESC [ row ; col R)
// in the bytes, in order, at most capacity of them; returns their number.
int CursorReportColumns(std::string_view bytes, int* columns, int capacity);

}  // namespace toolkit
