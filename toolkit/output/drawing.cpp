// The drawing operations: colour, cursor, text and formatted text, the
// clear screen. Each sends its bytes to the caller and draws the same on
// LocalScreen.
#include "toolkit/output/drawing.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"
#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/terminal_codes.hpp"

namespace {

// Turns colour, cursor and text requests into bytes for the caller's mode and keeps LocalScreen in
// step. Text reaches both sides through DoorDisplay, while colour and cursor changes go out as
// codes and are applied to LocalScreen by direct calls. CurrentAttribute is the state they share:
// DoorSetAttribute works out its change from it, so it has to match what the caller's terminal has
// in effect. DoorPrintf builds on these, alternating runs of text with colour changes.
constexpr size_t kFormatBufferSize = 512;

// Allocated by the first DoorPrintf and kept for later calls, so a failed allocation is tried
// again next time.
char* FormatBuffer = nullptr;

// Puts the attribute into effect on LocalScreen and records it as the caller's.
void TakeAttribute(uint8_t attribute) {
  CurrentAttribute = attribute;
  toolkit::LocalScreen().SetAttribute(attribute);
}

// Sends the text between colour codes; the last run of the text included.
void SendRun(const char* run, size_t length) {
  if (length > 0) DoorDisplay(run, length, true);
}

}  // namespace

void DoorSetAttribute(int attribute) {
  toolkit::EnsureStarted();
  if (attribute == -1) return;
  uint8_t next = static_cast<uint8_t>(attribute);
  switch (toolkit::CurrentCallerMode()) {
    case toolkit::CallerMode::kAvatar: {
      // CurrentAttribute is wider than a byte, so its -1 equals no attribute and the first colour
      // is always sent.
      if (next == CurrentAttribute) return;
      const uint8_t bytes[] = {toolkit::kAvatarIntroducer, toolkit::kAvatarSetAttribute, next};
      toolkit::SendToCaller(bytes, sizeof bytes);
      TakeAttribute(next);
      return;
    }
    case toolkit::CallerMode::kAnsi: {
      char sequence[toolkit::kMaxAnsiColourChange];
      size_t length = toolkit::BuildAnsiColourChange(CurrentAttribute, next, sequence);
      // A length of 0 means the terminal needs no codes; the attribute is still recorded below.
      if (length > 0) toolkit::SendToCaller(sequence, length);
      TakeAttribute(next);
      return;
    }
    case toolkit::CallerMode::kPlain: LastError = kErrorNeedsAnsiOrAvatar; return;
  }
}

// Bright white on blue is 15 + 16 * 1 = 31, or 0x1f.
void DoorSetColour(int foreground, int background) { DoorSetAttribute(foreground + 16 * background); }

void DoorSetCursor(int row, int column) {
  toolkit::EnsureStarted();
  if (row < 1 || column < 1) {
    LastError = kErrorInvalidParameter;
    return;
  }
  switch (toolkit::CurrentCallerMode()) {
    case toolkit::CallerMode::kAvatar: {
      const uint8_t bytes[] = {toolkit::kAvatarIntroducer, toolkit::kAvatarCursorPosition, static_cast<uint8_t>(row),
                               static_cast<uint8_t>(column)};
      toolkit::SendToCaller(bytes, sizeof bytes);
      break;
    }
    case toolkit::CallerMode::kAnsi: {
      char sequence[16];
      // The masks keep each number to three digits, so the longest sequence, for 255 and 255, is
      // 10 characters and fits the array.
      int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row & 0xff, column & 0xff);
      toolkit::SendToCaller(sequence, static_cast<size_t>(length));
      break;
    }
    case toolkit::CallerMode::kPlain: LastError = kErrorNeedsAnsiOrAvatar; return;
  }
  // Reached only when codes were chosen for the caller; the plain case returns above, leaving the
  // local cursor where it was.
  toolkit::LocalScreen().MoveCursor(row, column);
}

void DoorDisplay(const char* buffer, size_t length, bool echo_locally) {
  toolkit::EnsureStarted();
  toolkit::SendToCaller(buffer, length);
  if (echo_locally) toolkit::EchoLocally(buffer, length);
}

void DoorDisplayString(const char* text) { DoorDisplay(text, std::strlen(text), true); }

void DoorPrintf(const char* format, ...) {
  toolkit::EnsureStarted();
  if (FormatBuffer == nullptr) {
    FormatBuffer = static_cast<char*>(std::malloc(kFormatBufferSize));
    if (FormatBuffer == nullptr) {
      LastError = kErrorNoMemory;
      return;
    }
  }
  va_list values;
  va_start(values, format);
  // A text longer than the buffer is cut at its 511th character.
  std::vsnprintf(FormatBuffer, kFormatBufferSize, format, values);
  va_end(values);

  const char* text = FormatBuffer;
  const char* run = text;
  for (const char* position = text; *position != '\0';) {
    if (*position != toolkit::kColourDelimiter) {
      ++position;
      continue;
    }
    // Text before the backtick goes out first, while the old colour is still in effect. For "Hi
    // `red`there" that is "Hi ", then the change to red, then "there".
    SendRun(run, static_cast<size_t>(position - run));
    ++position;
    if (*position == '\0') return;  // a lone backtick at the very end is dropped
    size_t stop = 0;
    DoorSetAttribute(toolkit::ParseColourCode(position, &stop));
    // Moves to where the parser stopped: the closing backtick, or the end of the text if the code
    // was never closed, in which case the colour is set and nothing follows. The step after it
    // passes the closing backtick.
    position += stop;
    if (*position == '\0') return;
    ++position;
    run = position;
  }
  SendRun(run, std::strlen(run));
}

void DoorClearScreen() {
  toolkit::EnsureStarted();
  if (DoorControl.RipMode) {
    static const char kRipReset[] = "!|*!|w0000270M12";
    toolkit::SendToCaller(kRipReset, sizeof kRipReset - 1);
  }
  toolkit::SendToCaller(&toolkit::kFormFeed, 1);
  toolkit::LocalScreen().ClearTextWindow();
  int16_t in_effect = CurrentAttribute;
  // Forgetting the colour makes DoorSetAttribute send it again; otherwise an AVATAR caller would
  // get nothing, the attribute being equal. If it was -1 already, no colour is sent.
  CurrentAttribute = -1;
  DoorSetAttribute(in_effect);
}
