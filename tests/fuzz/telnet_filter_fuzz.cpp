// Fuzz target for the telnet filter. Each input is what a client sends: fed
// to one filter whole and to another in pieces, both must keep the same data
// bytes, give the same answers and agree on every option afterwards; no more
// data comes out than went in, and the answers are whole commands (IAC, a
// verb, an option). The input also goes out through a filter's escaping, and
// a filter on the other side must take exactly the input back from it, with
// nothing to answer.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random inputs made from its dictionary of telnet commands:
//   telnet_filter_fuzz [inputs (20000)] [seed]
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"
#include "toolkit/line/telnet.hpp"

namespace {

using fuzz_toolkit::Require;
using toolkit::TelnetFilter;

constexpr uint8_t kIac = 255;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;

// What a filter made of an input: the data kept and the answers.
struct Filtered {
  std::string data;
  std::string replies;
};

// Feeds the input to the filter in pieces ending at the cut points.
Filtered FilterInPieces(TelnetFilter& filter, const uint8_t* input, size_t size, const std::vector<size_t>& cuts) {
  Filtered filtered;
  std::vector<uint8_t> bytes(input, input + size);
  size_t start = 0;
  for (size_t index = 0; index <= cuts.size(); ++index) {
    const size_t end = index < cuts.size() ? cuts[index] : size;
    const size_t kept = filter.FilterInput(bytes.data() + start, end - start, filtered.replies);
    Require(kept <= end - start, "no more data comes out than went in");
    filtered.data.append(reinterpret_cast<const char*>(bytes.data() + start), kept);
    start = end;
  }
  return filtered;
}

// The answers are whole commands: IAC, WILL, WONT, DO or DONT, an option.
void RequireWholeCommands(const std::string& replies) {
  Require(replies.size() % 3 == 0, "the answers are whole commands");
  for (size_t at = 0; at < replies.size(); at += 3) {
    const auto verb = static_cast<uint8_t>(replies[at + 1]);
    Require(static_cast<uint8_t>(replies[at]) == kIac && verb >= kWill && verb <= kDont,
            "each answer is IAC, a verb and an option");
  }
}

void RunInput(const uint8_t* data, size_t size, const std::vector<size_t>& cuts) {
  TelnetFilter whole_filter;
  TelnetFilter pieces_filter;
  const Filtered whole = FilterInPieces(whole_filter, data, size, {});
  const Filtered pieces = FilterInPieces(pieces_filter, data, size, cuts);
  Require(whole.data == pieces.data && whole.replies == pieces.replies, "a split feed gives the same as a whole one");
  for (int option = 0; option < 256; ++option) {
    const auto code = static_cast<uint8_t>(option);
    Require(whole_filter.DoorDoes(code) == pieces_filter.DoorDoes(code) &&
                whole_filter.ClientDoes(code) == pieces_filter.ClientDoes(code),
            "a split feed leaves the same options in force");
  }
  RequireWholeCommands(whole.replies);

  std::string escaped;
  TelnetFilter().EscapeOutput(data, size, escaped);
  TelnetFilter receiver;
  const Filtered received =
      FilterInPieces(receiver, reinterpret_cast<const uint8_t*>(escaped.data()), escaped.size(), {});
  Require(received.data == std::string(reinterpret_cast<const char*>(data), size), "escaped bytes come back as sent");
  Require(received.replies.empty(), "escaped data asks nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size, fuzz_campaign::CutsFromInput(data, size, 8));
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 512;

// Checks one input cut at up to eight random points.
void RunWithRandomCuts(std::mt19937& generator, const uint8_t* data, size_t size) {
  std::vector<size_t> cuts;
  if (size >= 2) {
    std::uniform_int_distribution<size_t> point(1, size - 1);
    for (int count = std::uniform_int_distribution<int>(0, 8)(generator); count > 0; --count) {
      cuts.push_back(point(generator));
    }
    std::sort(cuts.begin(), cuts.end());
  }
  RunInput(data, size, cuts);
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261229, "telnet_filter_fuzz", kLongestInput,
                                    "the filter held", RunWithRandomCuts);
}

#endif
