// Chooses the drop file to read: by the drop path's own name, else by
// searching the candidate names through the drop path, the current directory
// and the directories of RA, QUICK, PCB, BBS and WCNODEID. Reads DoorControl
// and the environment, lists directories; opens files only to test them.
#include "toolkit/drop_files/drop_file_find.hpp"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos_names.hpp"
#include "platform/durable_file.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_directory.hpp"

namespace toolkit {
namespace {

constexpr int kCandidateCount = 12;
constexpr int kPerNodeDorinfo = 1;  // position of the per-node name
constexpr int kDorinfo1 = 2;        // position of DORINFO1.DEF

struct Candidate {
  char name[13];
  DropFormat format;
};

// A candidate file that exists and opens, with its modification time.
struct Choice {
  bool chosen = false;
  int position = 0;
  std::string path;
  time_t modified = 0;
};

// The twelve candidate names in their order of preference.
std::array<Candidate, kCandidateCount> CandidateNames(uint16_t node) {
  std::array<Candidate, kCandidateCount> candidates = {{
      {"EXITINFO.BBS", DropFormat::kExitInfo},
      {"", DropFormat::kDorinfo},
      {"DORINFO1.DEF", DropFormat::kDorinfo},
      {"CHAIN.TXT", DropFormat::kChainTxt},
      {"SFDOORS.DAT", DropFormat::kSfDoorsDat},
      {"DOOR.SYS", DropFormat::kDoorSys},
      {"CALLINFO.BBS", DropFormat::kCallInfoBbs},
      {"SFMAIN.DAT", DropFormat::kSfDoorsDat},
      {"SFFILE.DAT", DropFormat::kSfDoorsDat},
      {"SFMESS.DAT", DropFormat::kSfDoorsDat},
      {"SFSYSOP.DAT", DropFormat::kSfDoorsDat},
      {"TRIBBS.SYS", DropFormat::kTriBbsSys},
  }};
  PerNodeDorinfoName(node, candidates[kPerNodeDorinfo].name);
  return candidates;
}

// The drop path with DOS separators turned into native ones, a relative one
// read from the directory the door was started in.
std::string NativeDropPath() {
  std::string path = DoorControl.DropFilePath;
  for (char& character : path) {
    if (character == '\\') character = '/';
  }
  return FromStartDirectory(path);
}

// Joins a directory and a file name.
std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// True when text ends with suffix, compared without regard to case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && platform::EqualIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// Modification time of a regular file that opens for reading; false otherwise.
bool ReadableRegularFile(const std::string& path, time_t* modified) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  if (modified != nullptr) *modified = status.st_mtime;
  return true;
}

// The names of a directory's entries; empty when it cannot be listed.
std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(directory.empty() ? "." : directory, error);
  if (error) return names;
  for (const auto& entry : entries) names.push_back(entry.path().filename().string());
  return names;
}

// Among a listed directory's entries, the newest readable file named name in any case.
std::string NewestReadableMatch(const std::string& directory, const std::vector<std::string>& names, const char* name,
                                time_t* modified) {
  std::string best;
  time_t best_time = 0;
  for (const std::string& entry : names) {
    if (!platform::EqualIgnoringCase(entry, name)) continue;
    const std::string path = JoinPath(directory, entry);
    time_t entry_time = 0;
    if (!ReadableRegularFile(path, &entry_time)) continue;
    if (best.empty() || entry_time > best_time) {
      best = path;
      best_time = entry_time;
    }
  }
  if (modified != nullptr) *modified = best_time;
  return best;
}

// Goes through the candidates in one directory; the newest wins by more than 10 seconds.
Choice ChooseInDirectory(const std::string& directory, const std::array<Candidate, kCandidateCount>& candidates) {
  const std::vector<std::string> names = ListDirectory(directory);
  Choice choice;
  for (int position = 0; position < kCandidateCount; ++position) {
    if (position == kDorinfo1 && choice.chosen && choice.position == kPerNodeDorinfo) continue;
    time_t modified = 0;
    const std::string path = NewestReadableMatch(directory, names, candidates[position].name, &modified);
    if (path.empty()) continue;
    if (!choice.chosen || modified > choice.modified + 10) {
      choice = {true, position, path, modified};
    }
  }
  return choice;
}

// The directories searched, in order: drop path, current directory, then the
// BBS environment directories that are set.
std::vector<std::string> SearchDirectories(const std::string& drop_path) {
  std::vector<std::string> directories;
  if (!drop_path.empty()) directories.push_back(drop_path);
  directories.push_back(".");
  for (const char* variable : {"RA", "QUICK", "PCB", "BBS", "WCNODEID"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') directories.push_back(value);
  }
  return directories;
}

// The drop path resolved to a readable file: as spelled, or its last part
// matched without regard to case; empty when it names no such file.
std::string DropPathAsFile(const std::string& drop_path) {
  if (drop_path.empty()) return {};
  if (ReadableRegularFile(drop_path, nullptr)) return drop_path;
  const size_t slash = drop_path.find_last_of('/');
  const std::string name = slash == std::string::npos ? drop_path : drop_path.substr(slash + 1);
  if (name.empty()) return {};
  const std::string directory = slash == std::string::npos ? std::string() : drop_path.substr(0, slash + 1);
  return FindReadableFileIgnoringCase(directory, name.c_str());
}

// The format a drop file's own name gives it; false when it names no candidate.
bool FormatFromName(const std::string& path, const std::array<Candidate, kCandidateCount>& candidates,
                    DropFormat* format) {
  const std::string_view text = path;
  if (EndsWithIgnoringCase(text, ".DEF") && text.size() >= 12 &&
      platform::EqualIgnoringCase(text.substr(text.size() - 12, 7), "DORINFO")) {
    *format = DropFormat::kDorinfo;
    return true;
  }
  for (const Candidate& candidate : candidates) {
    if (EndsWithIgnoringCase(text, candidate.name)) {
      *format = candidate.format;
      return true;
    }
  }
  return false;
}

// DOOR32.SYS, looked for only when no candidate was found anywhere.
FoundDropFile FindDoor32(const std::string& drop_file, const std::vector<std::string>& directories) {
  if (!drop_file.empty() && EndsWithIgnoringCase(drop_file, "DOOR32.SYS")) {
    return {true, DropFormat::kDoor32Sys, drop_file, platform::DirectoryPart(drop_file)};
  }
  for (const std::string& directory : directories) {
    const std::string path = FindReadableFileIgnoringCase(directory, "DOOR32.SYS");
    if (!path.empty()) return {true, DropFormat::kDoor32Sys, path, directory};
  }
  return {false, DropFormat::kDoor32Sys, {}, {}};
}

}  // namespace

void PerNodeDorinfoName(uint16_t node, char name[13]) {
  char letter = '1';
  if (node <= 9) {
    letter = static_cast<char>('0' + node);
  } else if (node <= 35) {
    letter = static_cast<char>(node + 55);
  }
  std::snprintf(name, 13, "DORINFO%c.DEF", letter);
}

std::string FindReadableFileIgnoringCase(const std::string& directory, const char* name) {
  return NewestReadableMatch(directory, ListDirectory(directory), name, nullptr);
}

FoundDropFile FindDropFile() {
  const auto candidates = CandidateNames(DoorControl.NodeNumber);
  const std::string drop_path = NativeDropPath();
  const std::string drop_file = DropPathAsFile(drop_path);
  DropFormat format{};
  if (!drop_file.empty() && FormatFromName(drop_file, candidates, &format)) {
    return {true, format, drop_file, platform::DirectoryPart(drop_file)};
  }
  const std::vector<std::string> directories = SearchDirectories(drop_path);
  for (const std::string& directory : directories) {
    const Choice choice = ChooseInDirectory(directory, candidates);
    if (choice.chosen) return {true, candidates[choice.position].format, choice.path, directory};
  }
  return FindDoor32(drop_file, directories);
}

}  // namespace toolkit
