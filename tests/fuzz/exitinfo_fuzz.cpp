// Fuzz target for EXITINFO.BBS's binary layouts and their write-back. The
// input's first byte chooses the record's size, at and around the edges of
// the layouts (452 to 476 bytes, to 1492, to 2362, 2363 and more); the rest
// gives the record's bytes, with zeros after its end. With the DORINFO1.DEF
// beside it, the record read, written back and read again must give the
// same settings and the same layout; no record may crash the reader.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random records made from its dictionary of tokens:
//   exitinfo_fuzz [inputs (20000)] [seed]
#include <cstdint>
#include <random>
#include <string>

#include "tests/fuzz/drop_file_round_trip.hpp"
#include "tests/fuzz/fuzz_campaign.hpp"

namespace {

constexpr size_t kSizes[] = {0,   451,  452,  453,  475,  476,  477,  478,  643,  644,
                             645, 1491, 1492, 1493, 1494, 2361, 2362, 2363, 2364, 3000};
constexpr size_t kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

// The record of the given size: the bytes, then zeros.
void CheckRecord(size_t record_size, const uint8_t* data, size_t size) {
  std::string record(reinterpret_cast<const char*>(data), std::min(size, record_size));
  record.resize(record_size, '\0');
  fuzz_toolkit::CheckRoundTrip("EXITINFO.BBS", record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CheckRecord(kSizes[data[0] % kSizeCount], data + 1, size - 1);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 3000;

// A record of a random size from the edges.
void RunRandomLayout(std::mt19937& generator, const uint8_t* data, size_t size) {
  CheckRecord(kSizes[std::uniform_int_distribution<size_t>(0, kSizeCount - 1)(generator)], data, size);
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261226, "exitinfo_fuzz", kLongestInput,
                                    "every record read came back the same", RunRandomLayout);
}

#endif
