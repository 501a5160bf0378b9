// The key decoder: CR LF pairs, the lone Esc, and the xterm, VT220 and
// Linux console forms of the cursor keys (arrows, Home, End, Page Up and
// Down) and the function keys (ESC [ n ~, ESC [ x, ESC [ 1 ; m x, ESC O x,
// ESC O m x, ESC [ [ x), and the string replies that give no key.
#include "toolkit/screen/key_decoder.hpp"

#include <algorithm>

#include "toolkit/screen/terminal_codes.hpp"

namespace toolkit {
namespace {

constexpr int kLargestNumber = 9999;  // a parameter past this stays this: no key is numbered so high

bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
// Parameter bytes (0x30-0x3F) and intermediate bytes (0x20-0x2F).
bool IsSequenceByte(uint8_t byte) { return byte >= 0x20 && byte <= 0x3f; }
bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
// '<', '=', '>' and '?' open the private parameters of a terminal's report, never a key.
bool IsPrivateMarker(uint8_t byte) { return byte >= 0x3c && byte <= 0x3f; }

// "ESC [ n ~" numbers: Home (1, 7), End (4, 8), Page Up (5), Page Down (6),
// F1 to F10 (11-15, 17-21); 0 for any other.
int KeyOfTildeNumber(int number) {
  if (number >= 11 && number <= 15) return kKeyF1 + number - 11;
  if (number >= 17 && number <= 21) return kKeyF1 + number - 12;
  switch (number) {
    case 1:
    case 7: return kKeyHome;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    default: return 0;
  }
}

// The cursor keys A to D, Home (H) and End (F), and the function keys P to
// S (F1 to F4); 0 for any other.
int KeyOfLetter(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    case 'P': return kKeyF1;
    case 'Q': return kKeyF1 + 1;
    case 'R': return kKeyF1 + 2;
    case 'S': return kKeyF1 + 3;
    default: return 0;
  }
}

// The Linux console's "ESC [ [ A" to "ESC [ [ E": F1 to F5; 0 for any other.
int LinuxFunctionKey(uint8_t final_byte) {
  return final_byte >= 'A' && final_byte <= 'E' ? kKeyF1 + (final_byte - 'A') : 0;
}

// The second byte of the strings a terminal may send back: OSC (ESC ]), DCS
// (ESC P), APC (ESC _), PM (ESC ^) and SOS (ESC X). Their text is the
// terminal's (a colour, a title, a setting) and never keys.
bool OpensString(uint8_t byte) { return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X'; }

void Add(DecodedKeys& out, int key) {
  if (key != 0 && out.count < out.keys.size()) out.keys[out.count++] = key;
}

}  // namespace

DecodedKeys KeyDecoder::Feed(uint8_t byte, long now_ms) {
  DecodedKeys out;
  if (byte == 0) return out;  // NUL is fill: no key, and it interrupts nothing
  if (state_ != State::kGround && TimedOut(now_ms)) Add(out, TakeDueKey(now_ms));
  switch (state_) {
    case State::kGround: FeedGround(byte, now_ms, out); break;
    case State::kAfterEscape: FeedEscape(byte, now_ms, out); break;
    case State::kSequence:
    case State::kLinuxFunction: FeedSequence(byte, now_ms, out); break;
    case State::kString:
    case State::kStringEscape: FeedString(byte, now_ms, out); break;
  }
  return out;
}

void KeyDecoder::FeedEscape(uint8_t byte, long now_ms, DecodedKeys& out) {
  if (byte == '[' || byte == 'O' || OpensString(byte)) {
    state_ = OpensString(byte) ? State::kString : State::kSequence;
    introducer_ = byte;
    sequence_length_ = 2;
    last_byte_ms_ = now_ms;
    return;
  }
  // Esc and then another key (Alt and a key, or two presses).
  EndSequence();
  Add(out, kEscape);
  FeedGround(byte, now_ms, out);
}

// A string of any length is taken up to its end: BEL, or the string
// terminator ESC \. An Esc followed by anything else ends the string and
// starts a sequence of its own (as terminals read it). A string cut off
// ends at the escape time, like a sequence.
void KeyDecoder::FeedString(uint8_t byte, long now_ms, DecodedKeys& out) {
  last_byte_ms_ = now_ms;
  if (state_ == State::kStringEscape) {
    EndSequence();
    if (byte == '\\') return;
    state_ = State::kAfterEscape;
    sequence_length_ = 1;
    FeedEscape(byte, now_ms, out);
    return;
  }
  if (byte == kBell) {
    EndSequence();
  } else if (byte == kEscape) {
    state_ = State::kStringEscape;
  }
}

void KeyDecoder::FeedGround(uint8_t byte, long now_ms, DecodedKeys& out) {
  const bool second_byte_of_enter = byte == '\n' && after_enter_ && now_ms - enter_ms_ <= kEnterPairMs;
  after_enter_ = byte == '\r';
  enter_ms_ = now_ms;
  if (second_byte_of_enter) return;
  if (byte == kEscape) {
    state_ = State::kAfterEscape;
    sequence_length_ = 1;
    last_byte_ms_ = now_ms;
    return;
  }
  Add(out, byte);
}

void KeyDecoder::FeedSequence(uint8_t byte, long now_ms, DecodedKeys& out) {
  if (IsFinalByte(byte)) {
    if (state_ == State::kSequence && introducer_ == '[' && byte == '[' && sequence_length_ == 2) {
      state_ = State::kLinuxFunction;
      sequence_length_ = 3;
      last_byte_ms_ = now_ms;
      return;
    }
    const int key = state_ == State::kLinuxFunction ? LinuxFunctionKey(byte) : KeyOfSequence(byte);
    EndSequence();
    Add(out, key);
    return;
  }
  if (IsSequenceByte(byte) && state_ == State::kSequence) {
    last_byte_ms_ = now_ms;
    if (sequence_length_ + 1 >= kLongestSequence) {
      no_key_ = true;  // taken up to its final byte, but no key of ours is this long
      return;
    }
    ++sequence_length_;
    if (IsDigit(byte) && !first_number_ended_) {
      first_number_ = std::min(std::max(first_number_, 0) * 10 + (byte - '0'), kLargestNumber);
    } else {
      first_number_ended_ = true;
      if (byte < 0x30 || IsPrivateMarker(byte)) no_key_ = true;
    }
    return;
  }
  // A control byte, DEL or an 8-bit byte cuts the sequence off; the byte is a key of its own.
  EndSequence();
  FeedGround(byte, now_ms, out);
}

int KeyDecoder::KeyOfSequence(uint8_t final_byte) const {
  if (no_key_) return 0;
  if (final_byte == '~') return introducer_ == '[' ? KeyOfTildeNumber(first_number_) : 0;
  // After '[', a first parameter above 1 is a terminal's report ("ESC [ 24 ; 80 R"), not a
  // key, whose modified forms read "1 ; m". After 'O' the parameter is the modifier alone.
  if (introducer_ == '[' && first_number_ > 1) return 0;
  return KeyOfLetter(final_byte);
}

int KeyDecoder::TakeDueKey(long now_ms) {
  if (state_ == State::kGround || !TimedOut(now_ms)) return 0;
  const bool lone_escape = state_ == State::kAfterEscape;
  EndSequence();
  return lone_escape ? kEscape : 0;
}

long KeyDecoder::MsUntilDue(long now_ms) const {
  if (state_ == State::kGround) return -1;
  return std::clamp(last_byte_ms_ + kEscapeMs - now_ms, 0L, kEscapeMs);
}

bool KeyDecoder::TimedOut(long now_ms) const { return now_ms - last_byte_ms_ >= kEscapeMs; }

void KeyDecoder::EndSequence() {
  state_ = State::kGround;
  introducer_ = 0;
  sequence_length_ = 0;
  first_number_ = -1;
  first_number_ended_ = false;
  no_key_ = false;
}

}  // namespace toolkit
