// What the fuzz drivers share for their built-in campaign (main() when
// libFuzzer does not drive them): random inputs made mostly of a parser's
// dictionary of tokens, and the bounded, deterministic run over them,
//   <driver> [inputs (20000)] [seed]
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>

// The fuzzer entry each driver defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz_campaign {

// A random input of up to longest bytes: mostly dictionary tokens, some random bytes.
inline std::string RandomInput(std::mt19937& generator, std::span<const std::string_view> dictionary, size_t longest) {
  const size_t length = std::uniform_int_distribution<size_t>(0, longest)(generator);
  std::uniform_int_distribution<int> choice(0, 9);
  std::uniform_int_distribution<size_t> token(0, dictionary.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string input;
  while (input.size() < length) {
    if (choice(generator) < 7) {
      input += dictionary[token(generator)];
    } else {
      input += static_cast<char>(byte(generator));
    }
  }
  input.resize(length);
  return input;
}

// Runs the campaign from main's arguments. Every other input goes to the
// fuzzer entry, which draws what it varies (cuts, gaps) from the input's own
// bytes; the others to run_random(generator, data, size), which draws them
// from the generator. Reports what held.
template <typename RunRandom>
int RunCampaign(int argument_count, char** arguments, unsigned long default_seed,
                std::span<const std::string_view> dictionary, size_t longest, const char* what_held,
                RunRandom run_random) {
  const long inputs = argument_count > 1 ? std::strtol(arguments[1], nullptr, 10) : 20000;
  const unsigned long seed = argument_count > 2 ? std::strtoul(arguments[2], nullptr, 10) : default_seed;
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
  size_t bytes = 0;
  for (long index = 0; index < inputs; ++index) {
    const std::string input = RandomInput(generator, dictionary, longest);
    const auto* data = reinterpret_cast<const uint8_t*>(input.data());
    if (index % 2 == 0) {
      run_random(generator, data, input.size());
    } else {
      LLVMFuzzerTestOneInput(data, input.size());
    }
    bytes += input.size();
  }
  std::printf("%ld inputs, %zu bytes, seed %lu: %s\n", inputs, bytes, seed, what_held);
  return 0;
}

}  // namespace fuzz_campaign
