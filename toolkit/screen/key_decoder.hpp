// The one decoder of keys from the bytes a terminal sends, for the caller's
// line and the sysop's console alike. It is fed bytes with the time they
// came and keeps its state between reads, so a key split across reads is
// the same key. Plain keys come out as themselves (1 to 255), cursor and
// function keys as the codes below; a sequence of no meaning here gives no
// key, and a terminal's string reply (OSC, DCS, APC, PM, SOS: ESC and one of
// ] P _ ^ X, up to BEL or ESC \) is taken whole and gives none. Two rules depend on time: the LF of a CR LF pair is
// dropped only when it follows its CR within kEnterPairMs (one Enter press), and an Esc with nothing after it for
// kEscapeMs is the Esc key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace toolkit {

enum Key : int {
  kKeyF1 = 0x1001,  // F1 to F10 follow in order
  kKeyF10 = 0x100A,
  kKeyUp = 0x1101,
  kKeyDown = 0x1102,
  kKeyRight = 0x1103,
  kKeyLeft = 0x1104,
  kKeyHome = 0x1105,
  kKeyEnd = 0x1106,
  kKeyPageUp = 0x1107,
  kKeyPageDown = 0x1108,
};

// True for the cursor keys, Up to Page Down.
inline bool IsCursorKey(int key) { return key >= kKeyUp && key <= kKeyPageDown; }

// The keys one byte completes: at most two (an Esc held back, then the
// byte's own key).
struct DecodedKeys {
  std::array<int, 2> keys{};
  size_t count = 0;
};

class KeyDecoder {
 public:
  // An LF this soon after a CR is the second byte of the same Enter.
  static constexpr long kEnterPairMs = 50;
  // An Esc (or a started sequence) with nothing after it this long is
  // complete: a lone Esc is the Esc key, a cut-off sequence gives nothing.
  static constexpr long kEscapeMs = 200;
  // The longest sequence taken: ESC, the introducer, parameters and final.
  static constexpr int kLongestSequence = 16;

  // Feeds one byte that came at now_ms (a clock that never goes back).
  DecodedKeys Feed(uint8_t byte, long now_ms);
  // The key that time alone completes by now_ms (a lone Esc), or 0. Also
  // drops a sequence cut off that long.
  int TakeDueKey(long now_ms);
  // Milliseconds from now_ms until TakeDueKey has its answer (0: now), or
  // -1 when nothing waits on time.
  long MsUntilDue(long now_ms) const;
  // Forgets a key in progress (input dropped on purpose).
  void Reset() { *this = KeyDecoder(); }
  // Bytes of the Esc or sequence in progress (0 when none; below kLongestSequence).
  int PendingBytes() const { return sequence_length_; }

 private:
  enum class State : uint8_t { kGround, kAfterEscape, kSequence, kLinuxFunction, kString, kStringEscape };

  // The byte from the start, as if nothing were in progress.
  void FeedGround(uint8_t byte, long now_ms, DecodedKeys& out);
  // The byte after an Esc.
  void FeedEscape(uint8_t byte, long now_ms, DecodedKeys& out);
  // The byte of a string reply in progress, or of its ESC \ end.
  void FeedString(uint8_t byte, long now_ms, DecodedKeys& out);
  // The byte of a sequence (ESC [ ... or ESC O ...) in progress.
  void FeedSequence(uint8_t byte, long now_ms, DecodedKeys& out);
  // The key of a finished sequence, 0 for none.
  int KeyOfSequence(uint8_t final_byte) const;
  bool TimedOut(long now_ms) const;
  void EndSequence();

  State state_ = State::kGround;
  long last_byte_ms_ = 0;     // when the last byte of the Esc or sequence in progress came
  bool after_enter_ = false;  // the last byte was a CR, which came at enter_ms_
  long enter_ms_ = 0;
  uint8_t introducer_ = 0;  // '[' or 'O'
  int sequence_length_ = 0;
  int first_number_ = -1;  // the first parameter, -1 while none
  bool first_number_ended_ = false;
  bool no_key_ = false;  // intermediates, private markers or too long: a sequence of no key
};

}  // namespace toolkit
