// The caller's terminal profile: the setting's names, the translations
// between code page 437 and UTF-8, and the probe's answer.
#include "toolkit/line/caller_terminal.hpp"

#include <cctype>

#include "platform/dos_names.hpp"
#include "toolkit/screen/cp437.hpp"
#include "toolkit/screen/terminal_codes.hpp"

namespace toolkit {
namespace {

// True when the two names are the same, compared without regard to case.
bool SameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (platform::RaiseCase(typed[i]) != name[i]) return false;
  }
  return true;
}

// Control bytes a terminal acts on, sent as they are.
bool IsActedOnControl(uint8_t byte) {
  return byte == 0 || byte == kBell || byte == kBackspace || byte == kTab || byte == kLineFeed ||
         byte == kCarriageReturn;
}

// '[' (0x5b) lies in this range too, so the byte right after ESC has to be tested on its own
// before this is asked.
bool IsSequenceFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
// Parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes.
bool IsSequenceBody(uint8_t byte) { return byte >= 0x20 && byte <= 0x3f; }

}  // namespace

// On false the terminal is left unwritten, so the caller's earlier value stands.
bool ParseCallerTerminal(std::string_view text, CallerTerminal* terminal) {
  if (SameName(text, "CP437")) {
    *terminal = CallerTerminal::kCp437;
  } else if (SameName(text, "UTF-8") || SameName(text, "UTF8")) {
    *terminal = CallerTerminal::kUtf8;
  } else if (SameName(text, "DETECT")) {
    *terminal = CallerTerminal::kDetect;
  } else {
    return false;
  }
  return true;
}

void CallerOutput::Translate(const uint8_t* bytes, size_t length, std::string& out) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (state_ == State::kEscape) {
      out += static_cast<char>(byte);
      state_ = byte == '[' ? State::kSequence : State::kGround;
      continue;
    }
    if (state_ == State::kSequence) {
      if (IsSequenceBody(byte) || IsSequenceFinal(byte)) {
        out += static_cast<char>(byte);
        if (IsSequenceFinal(byte)) state_ = State::kGround;
        continue;
      }
      state_ = State::kGround;  // a byte that cuts the sequence off is a byte of its own
    }
    if (byte == kEscape) {
      out += static_cast<char>(byte);
      state_ = State::kEscape;
    } else if (byte == kFormFeed) {
      out += kAnsiClearScreen;
    } else if (characters_ == Characters::kCp437 || IsActedOnControl(byte) || (byte >= 0x20 && byte < 0x7f)) {
      out += static_cast<char>(byte);
    } else {
      char utf8[4];
      out.append(utf8, Cp437ToUtf8(byte, utf8));
    }
  }
}

void Utf8ToCp437Input::Translate(const uint8_t* bytes, size_t length, std::string& out) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (continuation_left_ > 0 && byte >= continuation_low_ && byte <= continuation_high_) {
      code_point_ = code_point_ << 6 | (byte & 0x3f);
      continuation_low_ = 0x80;
      continuation_high_ = 0xbf;
      if (--continuation_left_ == 0) {
        if (const uint8_t cp437 = UnicodeToCp437(code_point_)) out += static_cast<char>(cp437);
      }
      continue;
    }
    continuation_left_ = 0;  // a character cut off or malformed is dropped; this byte starts afresh
    StartCharacter(byte, out);
  }
}

// The first byte of a character: ASCII as it is, or the lead byte of a
// longer one, with the range its first continuation byte must keep so that
// the character is in its shortest form and no surrogate (an overlong
// E0 80 9B would be an Esc, E0 81 91 a "Q"). Any other byte is dropped.
void Utf8ToCp437Input::StartCharacter(uint8_t byte, std::string& out) {
  continuation_low_ = 0x80;
  continuation_high_ = 0xbf;
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else if (byte >= 0xc2 && byte <= 0xdf) {
    code_point_ = byte & 0x1f;
    continuation_left_ = 1;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    code_point_ = byte & 0x0f;
    continuation_left_ = 2;
    if (byte == 0xe0) continuation_low_ = 0xa0;   // below U+0800: overlong
    if (byte == 0xed) continuation_high_ = 0x9f;  // U+D800 to U+DFFF: surrogates
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    code_point_ = byte & 0x07;
    continuation_left_ = 3;
    if (byte == 0xf0) continuation_low_ = 0x90;   // below U+10000: overlong
    if (byte == 0xf4) continuation_high_ = 0x8f;  // above U+10FFFF
  }
}

uint8_t UnicodeToCp437(char32_t code_point) {
  if (code_point > 0 && code_point < 0x80) return static_cast<uint8_t>(code_point);
  // The counter is an int because a uint8_t would wrap from 0xff to 0 and the loop would never
  // end.
  for (int byte = 0x80; byte <= 0xff; ++byte) {
    if (Cp437ToUnicode(static_cast<uint8_t>(byte)) == code_point) return static_cast<uint8_t>(byte);
  }
  return 0;
}

int CursorReportColumns(std::string_view bytes, int* columns, int capacity) {
  int found = 0;
  size_t start = bytes.find('\x1b');
  while (start != std::string_view::npos && found < capacity) {
    size_t at = start + 1;
    if (at >= bytes.size() || bytes[at] != '[') {
      start = bytes.find('\x1b', start + 1);
      continue;
    }
    ++at;
    int numbers[2] = {0, 0};
    int index = 0;
    bool well_formed = true;
    for (; at < bytes.size() && bytes[at] != 'R'; ++at) {
      const char c = bytes[at];
      if (c >= '0' && c <= '9' && numbers[index] < 1000) {
        numbers[index] = numbers[index] * 10 + (c - '0');
      } else if (c == ';' && index == 0) {
        index = 1;
      } else if (!(c >= '0' && c <= '9')) {
        well_formed = false;
        break;
      }
    }
    if (well_formed && at < bytes.size() && index == 1) {
      columns[found++] = numbers[1];
      start = bytes.find('\x1b', at);
    } else {
      start = bytes.find('\x1b', start + 1);
    }
  }
  return found;
}

ProbeAnswer ReadProbeAnswer(std::string_view bytes) {
  int columns[kTerminalProbeReports];
  const int reports = CursorReportColumns(bytes, columns, kTerminalProbeReports);
  ProbeAnswer answer;
  if (reports < 1) return answer;
  answer.answered = true;
  answer.utf8 = columns[0] == 2;
  if (reports >= 2) answer.line_feed_returns = columns[0] > 1 && columns[1] == 1;
  if (reports >= 3) answer.form_feed_homes = columns[2] == 1;
  return answer;
}

}  // namespace toolkit
