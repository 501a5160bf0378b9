// The key decoder on its own: every sequence of a table gives the same keys
// whole, split at every point and byte by byte; then the rules that depend
// on time, on an injected clock (the CR LF pair, the lone Esc, a sequence
// slowed or cut off).
#include "toolkit/screen/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolkit::KeyDecoder;
using Keys = std::vector<int>;

constexpr int kEsc = 27;
constexpr int kUp = toolkit::kKeyUp;
constexpr int kDown = toolkit::kKeyDown;
constexpr int kRight = toolkit::kKeyRight;
constexpr int kLeft = toolkit::kKeyLeft;
constexpr int kHome = toolkit::kKeyHome;
constexpr int kEnd = toolkit::kKeyEnd;
constexpr int kPageUp = toolkit::kKeyPageUp;
constexpr int kPageDown = toolkit::kKeyPageDown;
// Relies on the function keys having consecutive codes: F(10) is kKeyF1 + 9.
constexpr int F(int number) { return toolkit::kKeyF1 + number - 1; }
constexpr long kPieceGapMs = 5;  // between the reads of one split key: well within both times

// Feeds bytes that came in one read at now_ms; appends the keys.
void FeedRead(KeyDecoder& decoder, const std::string& bytes, long now_ms, Keys& keys) {
  for (char byte : bytes) {
    const toolkit::DecodedKeys decoded = decoder.Feed(static_cast<uint8_t>(byte), now_ms);
    // One byte can give more than one key, such as an overdue Esc followed by the byte itself;
    // only the first count entries are valid.
    keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.begin() + static_cast<long>(decoded.count));
  }
}

// Feeds the reads one after another, kPieceGapMs apart, then lets the
// escape time pass; every key they give.
Keys Decode(const std::vector<std::string>& reads) {
  // A new decoder for each call, so nothing held from one split can reach the next.
  KeyDecoder decoder;
  Keys keys;
  long now = 1000;
  for (const std::string& read : reads) {
    FeedRead(decoder, read, now, keys);
    now += kPieceGapMs;
  }
  // The clock already stands one gap past the last read, so a lone Esc at the end is surely due
  // here. 0 means no key, which no real key can be confused with, since NUL carries none.
  if (int key = decoder.TakeDueKey(now + KeyDecoder::kEscapeMs)) keys.push_back(key);
  // This also covers a sequence cut off at the end: it gives no key, but it must be given up and
  // not stay pending.
  EXPECT_EQ(decoder.MsUntilDue(now + KeyDecoder::kEscapeMs), -1) << "nothing waits past the escape time";
  return keys;
}

struct SequenceCase {
  const char* name;
  // A std::string with its own length, since some cases hold NUL bytes that would end a C string.
  std::string bytes;
  Keys keys;
};

// A byte that cuts a sequence off still counts for itself: "\x1b[1\r" gives Enter alone. NUL is
// passed over, even between Esc and "[" or between CR and LF. Replies from the terminal must give
// no keys, even where they end like one: "\x1b[24;80R" ends in the R that closes F3 after ESC O.
// Strings after ESC ], P, _, ^ or X run to BEL or ESC \, and an Esc followed by another byte ends
// the string and begins a new key.
const SequenceCase kSequences[] = {
    {"plain keys", "aZ5 ", {'a', 'Z', '5', ' '}},
    {"cursor keys, ESC [", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {"cursor keys, ESC O", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
    {"a modified cursor key", "\x1b[1;5A", {kUp}},
    {"F1 to F4, ESC O", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
    {"F1 to F4 with a modifier, ESC [ 1 ; m", "\x1b[1;2P\x1b[1;2S", {F(1), F(4)}},
    {"F1 with a modifier, ESC O m", "\x1bO2P", {F(1)}},
    {"F1 to F5, VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F(1), F(2), F(3), F(4), F(5)}},
    {"F6 to F10, VT220", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(6), F(7), F(8), F(9), F(10)}},
    {"F5 with a modifier", "\x1b[15;2~", {F(5)}},
    {"F1 and F5, Linux console", "\x1b[[A\x1b[[E", {F(1), F(5)}},
    {"keys of no meaning here: F12, Insert, Delete", "\x1b[24~\x1b[2~\x1b[3~", {}},
    {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1;5H", {kHome, kEnd, kHome, kEnd, kHome}},
    {"Home and End, VT220 and rxvt", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {kHome, kEnd, kHome, kEnd}},
    {"Page Up and Page Down", "\x1b[5~\x1b[6~\x1b[5;2~", {kPageUp, kPageDown, kPageUp}},
    {"a cursor report is not F3", "\x1b[24;80R", {}},
    {"a device report is no key", "\x1b[?1;2c", {}},
    {"a sequence with an intermediate byte is no key", "\x1b[2 q", {}},
    {"keys around sequences", "x\x1b[Ay\x1bOPz", {'x', kUp, 'y', F(1), 'z'}},
    {"Esc and a key", "\x1bx", {kEsc, 'x'}},
    {"Esc and a cursor key", "\x1b\x1b[A", {kEsc, kUp}},
    {"Esc at the end", "q\x1b", {'q', kEsc}},
    {"CR LF is one Enter", "\r\n", {'\r'}},
    {"LF alone is a key", "\n", {'\n'}},
    {"CR CR LF", "\r\r\n", {'\r', '\r'}},
    {"LF CR", "\n\r", {'\n', '\r'}},
    {"only the first LF pairs", "\r\n\n", {'\r', '\n'}},
    {"NUL carries no key", std::string("a\0b", 3), {'a', 'b'}},
    {"NUL inside a sequence", std::string("\x1b\0[A", 4), {kUp}},
    {"NUL between CR and LF", std::string("\r\0\n", 3), {'\r'}},
    {"a control byte cuts a sequence off", "\x1b[1\r", {'\r'}},
    {"an Esc cuts a sequence off", "\x1b[\x1b[B", {kDown}},
    {"an 8-bit byte cuts a sequence off", "\x1b[\xc4", {0xc4}},
    {"DEL and 8-bit keys", "\x7f\xff", {0x7f, 0xff}},
    {"a sequence cut off at the end", "x\x1b[", {'x'}},
    {"a colour reply (OSC) ended by BEL is no key", "\x1b]11;rgb:0000/0000/0000\ax", {'x'}},
    {"a colour reply (OSC) ended by ESC \\ is no key", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {'x'}},
    {"a setting reply (DCS) is no key", "\x1bP1$r0;1m\x1b\\y", {'y'}},
    {"APC, PM and SOS strings are no keys", "\x1b_G1;OK\x1b\\\x1b^note\a\x1bXtext\x1b\\z", {'z'}},
    {"a string holding 8-bit bytes and control bytes", "\x1b]2;\xc3\xa4\r\n1234\a5", {'5'}},
    {"an Esc inside a string ends it and starts a key", "\x1b]11;1\x1b[A2", {kUp, '2'}},
    {"a string cut off at the end", "q\x1b]11;rgb", {'q'}},
    {"an over-long sequence is no key, and what follows it is", "\x1b[" + std::string(20, '1') + "Ay", {'y'}},
};

TEST(KeyDecoderTest, EverySequenceGivesTheSameKeysWholeSplitAnywhereAndByteByByte) {
  for (const SequenceCase& c : kSequences) {
    EXPECT_EQ(Decode({c.bytes}), c.keys) << c.name << ", whole";
    // Both pieces hold at least one byte; the cuts include the one right after an Esc, where the
    // decoder cannot yet tell the Esc key from a sequence.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(Decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.keys) << c.name << ", cut at " << cut;
    }
    std::vector<std::string> bytes;
    for (char byte : c.bytes) bytes.emplace_back(1, byte);
    // A long reply takes many gaps of 5 ms in all, but the wait is counted from the byte before,
    // so it stays whole.
    EXPECT_EQ(Decode(bytes), c.keys) << c.name << ", byte by byte";
  }
}

// Each step feeds bytes at a time and asks for a due key; the keys so far.
struct TimedStep {
  long at_ms;
  std::string bytes;
};

// Unlike Decode, this lets no time pass at the end, so a key still held after the last step is
// missing from the result. A step with empty bytes just moves the clock.
Keys DecodeTimed(const std::vector<TimedStep>& steps) {
  KeyDecoder decoder;
  Keys keys;
  for (const TimedStep& step : steps) {
    // Feeding comes before asking, so when a byte arrives late, Feed itself must first give up the
    // overdue Esc: {0, Esc}, {5000, "x"} gives Esc and then x.
    FeedRead(decoder, step.bytes, step.at_ms, keys);
    if (int key = decoder.TakeDueKey(step.at_ms)) keys.push_back(key);
  }
  return keys;
}

TEST(KeyDecoderTest, TimeDecidesTheEnterPairTheLoneEscAndASlowSequence) {
  constexpr long kPair = KeyDecoder::kEnterPairMs;
  constexpr long kEscape = KeyDecoder::kEscapeMs;
  // The steps stand on both sides of each limit. An LF exactly kPair after its CR still belongs to
  // it, and one millisecond later it does not; an Esc is held at kEscape - 1 and due at kEscape.
  // Steps at kEscape - 1 and 2 * kEscape - 2 leave equal gaps just within the time, though
  // together they exceed it, so the time must start anew with each byte.
  const struct {
    const char* name;
    std::vector<TimedStep> steps;
    Keys keys;
  } cases[] = {
      {"LF within the Enter time of its CR: one Enter", {{0, "\r"}, {kPair, "\n"}}, {'\r'}},
      {"LF after the Enter time: a key of its own", {{0, "\r"}, {kPair + 1, "\n"}}, {'\r', '\n'}},
      {"Ctrl-J a second after Enter: two keys", {{0, "\r"}, {1000, "\n"}}, {'\r', '\n'}},
      {"a key between CR and LF breaks the pair", {{0, "\rx"}, {1, "\n"}}, {'\r', 'x', '\n'}},
      {"Esc is held for its escape time", {{0, "\x1b"}, {kEscape - 1, ""}}, {}},
      {"Esc alone after the escape time", {{0, "\x1b"}, {kEscape, ""}}, {kEsc}},
      {"Esc, '[' and 'A' each within the time: the cursor key",
       {{0, "\x1b"}, {kEscape - 1, "["}, {2 * kEscape - 2, "A"}},
       {kUp}},
      {"'[' after the escape time: Esc and two keys", {{0, "\x1b"}, {kEscape, "[A"}}, {kEsc, '[', 'A'}},
      {"a key late after Esc brings the Esc first", {{0, "\x1b"}, {5000, "x"}}, {kEsc, 'x'}},
      {"a sequence cut off for the escape time gives nothing, then keys",
       {{0, "\x1b[1"}, {kEscape, ""}, {kEscape + 1, "5~"}},
       {'5', '~'}},
      {"a string reply slowed within the escape time is still taken whole",
       {{0, "\x1b]11;"}, {kEscape - 1, "1"}, {2 * kEscape - 2, "\a2"}},
       {'2'}},
      {"a string cut off for the escape time gives nothing, then keys", {{0, "\x1b]11"}, {kEscape, "1"}}, {'1'}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTimed(c.steps), c.keys) << c.name;
}

TEST(KeyDecoderTest, TheWaitForAHeldEscEndsAtItsEscapeTime) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.MsUntilDue(0), -1) << "nothing held";
  decoder.Feed('\r', 0);
  EXPECT_EQ(decoder.MsUntilDue(10), -1) << "a CR is a key at once; its LF waits for nobody";
  decoder.Feed(27, 100);
  EXPECT_EQ(decoder.MsUntilDue(100), KeyDecoder::kEscapeMs);
  // 50 ms of the wait have gone since the Esc at 100.
  EXPECT_EQ(decoder.MsUntilDue(150), KeyDecoder::kEscapeMs - 50);
  // An overdue wait is 0 and never negative, as -1 already means that nothing is held.
  EXPECT_EQ(decoder.MsUntilDue(100 + 5 * KeyDecoder::kEscapeMs), 0) << "due: at once";
  // Asking about a later time took nothing away: the Esc is still held and is joined by this byte
  // at 120.
  decoder.Feed('[', 120);
  EXPECT_EQ(decoder.MsUntilDue(120), KeyDecoder::kEscapeMs) << "each byte of a sequence gives the next its time";
  // The Esc and the "[" are both pending.
  EXPECT_EQ(decoder.PendingBytes(), 2);
  decoder.Reset();
  EXPECT_EQ(decoder.MsUntilDue(120), -1);
  EXPECT_EQ(decoder.TakeDueKey(10000), 0) << "a reset forgets the key in progress";
}

}  // namespace
