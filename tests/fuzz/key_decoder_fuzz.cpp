// Fuzz target for the key decoder. Each input is a run of bytes, each with
// the time it came (gaps around the Enter and escape times). One decoder is
// only fed; a second is also asked for due keys between the bytes, as the
// kernel's waits ask it. Afterwards both must have given the same keys, no
// more keys than bytes, only plain keys or known key codes; the state stays
// bounded throughout, and nothing waits past the escape time.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random inputs made from its dictionary of tokens:
//   key_decoder_fuzz [inputs (20000)] [seed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "toolkit/screen/key_decoder.hpp"

namespace {

using toolkit::KeyDecoder;

// Gaps between two bytes: the same read, just inside and outside the Enter
// time and the escape time, and a long pause.
constexpr long kEnter = KeyDecoder::kEnterPairMs;
constexpr long kEscape = KeyDecoder::kEscapeMs;
constexpr long kGaps[] = {0, 0, 0, 1, kEnter - 1, kEnter, kEnter + 1, kEscape - 1, kEscape, kEscape + 1, 5000};
constexpr size_t kGapCount = sizeof(kGaps) / sizeof(kGaps[0]);

// Stops the run: a broken invariant is the fault the fuzzer looks for.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder invariant broken: %s\n", what);
  std::abort();
}

bool IsKnownKey(int key) {
  return (key >= 1 && key <= 255) || (key >= toolkit::kKeyF1 && key <= toolkit::kKeyF10) || toolkit::IsCursorKey(key);
}

// The decoder's state stays within its bounds whatever came.
void CheckBounded(const KeyDecoder& decoder, long now_ms) {
  Require(decoder.PendingBytes() >= 0 && decoder.PendingBytes() <= KeyDecoder::kLongestSequence,
          "a sequence in progress stays within its longest length");
  const long due = decoder.MsUntilDue(now_ms);
  Require(due >= -1 && due <= kEscape, "nothing waits longer than the escape time");
}

void Take(std::vector<int>& keys, const toolkit::DecodedKeys& decoded) {
  for (size_t k = 0; k < decoded.count; ++k) keys.push_back(decoded.keys[k]);
}

// Feeds the bytes at their times into both decoders; checks the invariants.
void RunInput(const uint8_t* data, size_t size, const std::vector<long>& gaps) {
  KeyDecoder fed_only;
  KeyDecoder asked;
  std::vector<int> fed_keys;
  std::vector<int> asked_keys;
  long now = 0;
  for (size_t index = 0; index < size; ++index) {
    const long gap = gaps[index];
    // The kernel may ask at any moment between two bytes, and at the moment the next comes.
    if (int key = asked.TakeDueKey(now + gap / 2)) asked_keys.push_back(key);
    CheckBounded(asked, now + gap / 2);
    now += gap;
    if (int key = asked.TakeDueKey(now)) asked_keys.push_back(key);
    Take(fed_keys, fed_only.Feed(data[index], now));
    Take(asked_keys, asked.Feed(data[index], now));
    CheckBounded(fed_only, now);
    CheckBounded(asked, now);
  }
  now += kEscape;
  if (int key = fed_only.TakeDueKey(now)) fed_keys.push_back(key);
  if (int key = asked.TakeDueKey(now)) asked_keys.push_back(key);
  Require(fed_only.MsUntilDue(now) == -1 && asked.MsUntilDue(now) == -1, "all is decided after the escape time");
  Require(fed_only.PendingBytes() == 0, "no sequence outlives the escape time");
  Require(fed_keys == asked_keys, "the keys do not depend on when the decoder is asked");
  Require(fed_keys.size() <= size, "never more keys than bytes");
  for (int key : fed_keys) Require(IsKnownKey(key), "every key is a plain key or a known key code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The gaps come from the input itself, so the fuzzer explores them too.
  std::vector<long> gaps;
  for (size_t index = 0; index < size; ++index) gaps.push_back(kGaps[(data[index] ^ (index * 37)) % kGapCount]);
  RunInput(data, size, gaps);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 512;

// A gap before each byte: mostly none (bytes of one read), sometimes one of the edges.
std::vector<long> RandomGaps(std::mt19937& generator, size_t size) {
  std::uniform_int_distribution<int> choice(0, 3);
  std::uniform_int_distribution<size_t> gap(0, kGapCount - 1);
  std::vector<long> gaps;
  for (size_t index = 0; index < size; ++index) gaps.push_back(choice(generator) == 0 ? kGaps[gap(generator)] : 0);
  return gaps;
}

// Checks one input of the campaign, with random gaps between its bytes.
void RunWithRandomGaps(std::mt19937& generator, const uint8_t* data, size_t size) {
  RunInput(data, size, RandomGaps(generator, size));
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261224, "key_decoder_fuzz", kLongestInput,
                                    "the decoder held", RunWithRandomGaps);
}

#endif
