// Fuzz target for the command-line parser. The input is the arguments after
// the program's name, each ended by a zero byte (at most 64 of them). The
// parser may end the door only with errorlevel 1 (the DOS help text, a
// missing or unknown value, a refused option) or 0 (--help, --version);
// otherwise every text it set ends inside its field, the
// drop path is empty whenever it is marked too long, and a second parse of
// the same arguments gives the same settings.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random command lines made from its dictionary of options:
//   command_line_fuzz [inputs (20000)] [seed]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"
#include "toolkit/startup/command_line.hpp"

namespace {

using fuzz_toolkit::Require;

constexpr size_t kMostArguments = 64;

// How the parser ended the door, thrown by the process end installed here.
struct Ended {
  int errorlevel;
};

[[noreturn]] void ThrowEnded(int errorlevel) { throw Ended{errorlevel}; }

// Parses the arguments into settings cleared first; false when the parser ended the door.
bool Parse(std::vector<std::string> arguments) {
  std::memset(&DoorControl, 0, sizeof DoorControl);
  std::vector<char*> vector{const_cast<char*>("dinoro")};
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  try {
    DoorParseCommandLine(static_cast<int>(vector.size() - 1), vector.data());
  } catch (const Ended& ended) {
    Require(ended.errorlevel == 1 || ended.errorlevel == 0,
            "the command line ends the door only with errorlevel 1, or 0 for --help and --version");
    return false;
  }
  return true;
}

// Checks one command line.
void RunInput(const std::vector<std::string>& arguments) {
  static FILE* const quiet = std::fopen("/dev/null", "w");
  toolkit::SetCommandLineOutput(quiet);
  toolkit::SetProcessEndForTest(ThrowEnded);
  const bool parsed = Parse(arguments);
  if (parsed) {
    fuzz_toolkit::RequireTextsTerminated(DoorControl);
    Require(!DoorControl.DropFilePathTooLong || DoorControl.DropFilePath[0] == '\0',
            "a drop path marked too long is empty");
    const DoorControlRecord first = DoorControl;
    Require(Parse(arguments), "the same command line parses again");
    Require(std::memcmp(&first, &DoorControl, sizeof first) == 0, "the same command line gives the same settings");
  }
  toolkit::SetProcessEndForTest(nullptr);
  toolkit::SetCommandLineOutput(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments;
  std::string argument;
  for (size_t index = 0; index < size && arguments.size() < kMostArguments; ++index) {
    if (data[index] == 0) {
      arguments.push_back(argument);
      argument.clear();
    } else {
      argument += static_cast<char>(data[index]);
    }
  }
  if (!argument.empty() && arguments.size() < kMostArguments) arguments.push_back(argument);
  RunInput(arguments);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 256;

// The input cut into arguments at random places instead of at zero bytes.
void RunWithRandomCuts(std::mt19937& generator, const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  std::uniform_int_distribution<int> cut(0, 5);
  for (size_t index = 0; index < size; ++index) {
    if (cut(generator) == 0 && arguments.size() < kMostArguments) arguments.emplace_back();
    if (data[index] != 0) arguments.back() += static_cast<char>(data[index]);
  }
  RunInput(arguments);
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261227, "command_line_fuzz", kLongestInput,
                                    "every command line parsed the same twice", RunWithRandomCuts);
}

#endif
