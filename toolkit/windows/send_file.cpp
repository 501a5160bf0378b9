// DoorSendFile: sends a screen file to the caller line by line, unchanged,
// draws it on LocalScreen, pauses at each screenful and honours the pause
// and stop keys. Opens only regular files, through the platform's regular
// open (DOS path conversion, no wait on a FIFO).
#include "toolkit/windows/send_file.hpp"

#include <cstring>
#include <string>

#include "platform/dos_names.hpp"
#include "platform/regular_file.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/line.hpp"

namespace toolkit {
namespace {

constexpr uint8_t kFirstLineCount = 2;

struct ScreenFile {
  std::FILE* stream = nullptr;
  bool rip = false;  // a RIP file goes out without page pauses
};

// True when the text holds the word, compared without regard to case.
bool ContainsIgnoringCase(const std::string& text, const char* word) {
  const size_t length = std::strlen(word);
  for (size_t start = 0; start + length <= text.size(); ++start) {
    size_t matched = 0;
    while (matched < length && platform::FoldCase(text[start + matched]) == platform::FoldCase(word[matched])) {
      ++matched;
    }
    if (matched == length) return true;
  }
  return false;
}

// True when the path's last component names an extension.
bool HasExtension(const std::string& dos_path) {
  const size_t name_start = dos_path.find_last_of("\\/:");
  const size_t dot = dos_path.find('.', name_start == std::string::npos ? 0 : name_start + 1);
  return dot != std::string::npos;
}

// Opens the screen file: as named when the name has an extension, otherwise
// the first of .RIP, .AVT, .ANS (each when the caller is in that mode) and
// .ASC that opens. Only regular files are opened (links as the rule says).
ScreenFile OpenScreenFile(const char* path, platform::Links links) {
  std::string name = path;
  if (HasExtension(name)) return {platform::OpenRegularFileToRead(name, links), ContainsIgnoringCase(name, ".RIP")};
  struct Candidate {
    const char* extension;
    bool usable;
  };
  const Candidate candidates[] = {
      {".RIP", DoorControl.RipMode},
      {".AVT", DoorControl.AvatarMode},
      {".ANS", DoorControl.AnsiMode || DoorControl.AvatarMode},
      {".ASC", true},
  };
  for (const Candidate& candidate : candidates) {
    if (!candidate.usable) continue;
    std::string named = name + candidate.extension;
    if (std::FILE* stream = platform::OpenRegularFileToRead(named, links)) return {stream, ContainsIgnoringCase(named, ".RIP")};
  }
  return {};
}

// Drops what the line still has waiting to be sent (a stopped display).
void DiscardWaitingOutput() {
  if (Line* line = CurrentLine()) line->DiscardOutput();
}

// The prompt at a screenful. True to go on (with "=", page pausing ends for
// this file), false to stop.
bool AskToContinue(bool* page_pausing) {
  const int16_t noted = CurrentAttribute;
  DoorSetAttribute(kContinuePromptColour);
  DoorDisplayString(kContinuePrompt);
  DoorSetAttribute(noted);
  bool go_on = true;
  for (;;) {
    const char key = DoorGetKey(true);
    if (key == 'Y' || key == 'y' || key == '\r' || key == ' ') break;
    if (key == '=') {
      *page_pausing = false;
      break;
    }
    if (key == 'N' || key == 'n' || IsStopKey(key)) {
      DiscardWaitingOutput();
      go_on = false;
      break;
    }
  }
  std::string erase;
  for (size_t i = 0; i < sizeof kContinuePrompt - 1; ++i) erase += "\b \b";
  DoorDisplay(erase.data(), erase.size(), true);
  return go_on;
}

}  // namespace

size_t ReadScreenLine(std::FILE* file, char* buffer) {
  size_t count = 0;
  while (count < kScreenFileReadSize) {
    const int byte = std::getc(file);
    if (byte == EOF) break;
    buffer[count++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  return count;
}

}  // namespace toolkit

using namespace toolkit;

int DoorSendFile(const char* path) { return DoorSendFile(path, platform::Links::kFollow); }

int DoorSendFile(const char* path, platform::Links links) {
  EnsureStarted();
  if (path == nullptr) {
    LastError = kErrorInvalidParameter;
    return 0;
  }
  ScreenFile file = OpenScreenFile(path, links);
  if (file.stream == nullptr) {
    LastError = kErrorFileNotFound;
    return 0;
  }
  bool page_pausing = DoorControl.PagePausing && !file.rip;
  ClearPendingRequest();
  uint8_t line_counter = kFirstLineCount;
  char line[kScreenFileReadSize + 1];
  for (;;) {
    DoorKernel();
    const char request = PendingRequest();
    ClearPendingRequest();
    if (request == 's') {
      DiscardWaitingOutput();
      break;
    }
    if (request == 'p') {
      FlushInput();
      DoorGetKey(true);
      ClearPendingRequest();  // the key that ends the pause is no new request
    }
    const size_t length = ReadScreenLine(file.stream, line);
    if (length == 0) break;
    const char last = line[length - 1];
    if (last == '\r' || last == '\n') {
      ++line_counter;
      if (line_counter == DoorControl.ScreenLength && page_pausing) {
        if (!AskToContinue(&page_pausing)) break;
        line_counter = kFirstLineCount;
      }
    }
    DoorDisplay(line, length, true);
  }
  std::fclose(file.stream);
  return 1;
}
