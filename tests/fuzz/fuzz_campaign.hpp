// What the fuzz drivers share for their built-in campaign (main() when
// libFuzzer does not drive them): random inputs made mostly of a parser's
// dictionary of tokens (tests/fuzz/dictionaries/<driver>.dict, the file
// libFuzzer is given too), and the bounded, deterministic run over them,
//   <driver> [inputs (20000)] [seed]
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The fuzzer entry each driver defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz_campaign {

// The folder of the drivers' sources, for their dictionaries and the fixtures.
inline std::string FuzzSourceFolder() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind('/'));
}

// The value of one hexadecimal digit.
inline int HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return 0;
}

// The tokens of a libFuzzer dictionary: one "quoted" token a line (a name=
// before it allowed), with \\, \" and \xNN escapes; # starts a comment.
inline std::vector<std::string> LoadDictionary(const char* driver) {
  const std::string path = FuzzSourceFolder() + "/dictionaries/" + driver + ".dict";
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "no dictionary %s\n", path.c_str());
    std::exit(2);
  }
  std::vector<std::string> tokens;
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const std::string_view text = line;
    const size_t open = text.find('"');
    const size_t close = text.rfind('"');
    if (text.find_first_not_of(" \t") == text.find('#') || open == close) continue;
    std::string token;
    for (size_t at = open + 1; at < close; ++at) {
      if (text[at] != '\\' || at + 1 >= close) {
        token += text[at];
      } else if (text[at + 1] == 'x' && at + 3 < close) {
        token += static_cast<char>(HexDigit(text[at + 2]) * 16 + HexDigit(text[at + 3]));
        at += 3;
      } else {
        token += text[++at];
      }
    }
    tokens.push_back(token);
  }
  std::fclose(file);
  return tokens;
}

// A random input of up to longest bytes: mostly dictionary tokens, some random bytes.
inline std::string RandomInput(std::mt19937& generator, const std::vector<std::string>& dictionary, size_t longest) {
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

// Cut points read from the input's own bytes, so the fuzzer explores them
// too: pieces of 1 to longest_piece bytes.
inline std::vector<size_t> CutsFromInput(const uint8_t* data, size_t size, size_t longest_piece) {
  std::vector<size_t> cuts;
  for (size_t at = 0, index = 0; index < size; ++index) {
    at += 1 + data[index] % longest_piece;
    if (at >= size) break;
    cuts.push_back(at);
  }
  return cuts;
}

// Runs the campaign from main's arguments, on the driver's dictionary. Every other input goes to the
// fuzzer entry, which draws what it varies (cuts, gaps) from the input's own
// bytes; the others to run_random(generator, data, size), which draws them
// from the generator. Reports what held.
template <typename RunRandom>
int RunCampaign(int argument_count, char** arguments, unsigned long default_seed, const char* driver, size_t longest,
                const char* what_held, RunRandom run_random) {
  const std::vector<std::string> dictionary = LoadDictionary(driver);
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
