// Fuzz target for the text drop-file readers and their write-back. The
// input's first byte chooses the file's name (and so the reader: DORINFO1.DEF,
// CHAIN.TXT, SFDOORS.DAT, DOOR.SYS, CALLINFO.BBS, TRIBBS.SYS, DOOR32.SYS,
// or EXITINFO.BBS with a DORINFO1.DEF beside it), the rest is the file. A
// file read, written back and read again must give the same settings; no
// file may crash a reader or end the door.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign: half the inputs random files of dictionary tokens, half the
// host files in tests/fixtures/dropfiles with lines put in, cut or replaced:
//   drop_file_fuzz [inputs (20000)] [seed]
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/drop_file_round_trip.hpp"
#include "tests/fuzz/fuzz_campaign.hpp"

namespace {

constexpr const char* kNames[] = {"DORINFO1.DEF", "CHAIN.TXT",  "SFDOORS.DAT", "DOOR.SYS",
                                  "CALLINFO.BBS", "TRIBBS.SYS", "DOOR32.SYS",  "EXITINFO.BBS"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_toolkit::CheckRoundTrip(kNames[data[0] % kNameCount],
                               std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 2048;

// A host's file from the fixtures, and the index of its name.
struct HostFile {
  size_t name;
  std::vector<std::string> lines;  // each with its line end
};

// The index of the name a fixture is written as (its name after the host's prefix).
size_t NameIndex(std::string file) {
  std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::toupper(c); });
  for (size_t index = 0; index < kNameCount; ++index) {
    if (file.ends_with(kNames[index])) return index;
  }
  return kNameCount;
}

// Every host file of the fixtures, cut into lines.
std::vector<HostFile> LoadHostFiles() {
  std::vector<HostFile> files;
  const auto folder = std::filesystem::path(fuzz_campaign::FuzzSourceFolder()) / "../fixtures/dropfiles";
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());  // the same campaign whatever order the folder lists
  for (const auto& path : paths) {
    const size_t name = NameIndex(path.filename().string());
    if (name == kNameCount) continue;
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
    HostFile host{name, {}};
    for (size_t start = 0; start < bytes.size();) {
      const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1);
      host.lines.push_back(bytes.substr(start, end + 1 - start));
      start = end + 1;
    }
    files.push_back(host);
  }
  return files;
}

// A host's file with a few of its lines replaced by, cut at or put before the random input's pieces.
void RunMutatedHostFile(std::mt19937& generator, const uint8_t* data, size_t size) {
  static const std::vector<HostFile> hosts = LoadHostFiles();
  const HostFile& host = hosts[std::uniform_int_distribution<size_t>(0, hosts.size() - 1)(generator)];
  std::vector<std::string> lines = host.lines;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::uniform_int_distribution<size_t> piece(0, input.size());
  const int changes = std::uniform_int_distribution<int>(1, 4)(generator);
  for (int change = 0; change < changes && !lines.empty(); ++change) {
    const size_t at = std::uniform_int_distribution<size_t>(0, lines.size() - 1)(generator);
    const size_t from = piece(generator);
    const std::string part = input.substr(from, std::min<size_t>(input.size() - from, 40));
    switch (std::uniform_int_distribution<int>(0, 3)(generator)) {
      case 0: lines[at] = part + "\r\n"; break;
      case 1: lines.insert(lines.begin() + static_cast<long>(at), part + "\r\n"); break;
      case 2: lines.erase(lines.begin() + static_cast<long>(at)); break;
      default: lines.resize(at); break;
    }
  }
  std::string file;
  for (const std::string& line : lines) file += line;
  fuzz_toolkit::CheckRoundTrip(kNames[host.name], file);
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261225, "drop_file_fuzz", kLongestInput,
                                    "every file read came back the same", RunMutatedHostFile);
}

#endif
