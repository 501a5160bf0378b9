// DoorSendFile: sends a screen file to the caller line by line, unchanged
// (a SAUCE record at its end, the Ctrl-Z before it included, is left out),
// draws it on LocalScreen, pauses at each screenful and honours the pause
// and stop keys. Opens only regular files, through the platform's regular
// open (DOS path conversion, no wait on a FIFO).
#include "toolkit/windows/send_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/dos_names.hpp"
#include "platform/owned.hpp"
#include "platform/regular_file.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/control/limits.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace toolkit {
namespace {

constexpr uint8_t kFirstLineCount = 2;

struct ScreenFile {
  // The stream's buffer, large enough for a whole SAUCE tail: a file no
  // larger (most screens) is read once, for its tail, and then sent from
  // the buffer. It outlives the stream, which is closed first.
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kSauceTailSize);
  platform::UniqueStream stream;  // closed on every way out, a door ended in the middle too
  bool rip = false;               // a RIP file goes out without page pauses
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
  if (HasExtension(name)) {
    return {.stream = platform::UniqueStream(platform::OpenRegularFileToRead(name, links)),
            .rip = ContainsIgnoringCase(name, ".RIP")};
  }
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
    platform::UniqueStream stream(platform::OpenRegularFileToRead(named, links));
    if (stream.Valid()) return {.stream = std::move(stream), .rip = ContainsIgnoringCase(named, ".RIP")};
  }
  return {};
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
      DiscardCallerOutput();
      go_on = false;
      break;
    }
  }
  std::string erase;
  for (size_t i = 0; i < sizeof kContinuePrompt - 1; ++i) erase += "\b \b";
  DoorDisplay(erase.data(), erase.size(), true);
  return go_on;
}

// The picture's size of an open screen file, read from its end; the file
// is left at its start. A file whose size cannot be told counts as larger
// than any bound.
uint64_t PictureSizeOf(std::FILE* file) {
  // The size from the descriptor: a seek to the end would have the stream
  // read the last block there, apart from the one read below.
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || status.st_size < 0) return UINT64_MAX;
  const uint64_t file_size = static_cast<uint64_t>(status.st_size);
  const size_t tail_size = static_cast<size_t>(std::min<uint64_t>(file_size, kSauceTailSize));
  std::string tail(tail_size, '\0');
  const bool read = std::fseek(file, static_cast<long>(file_size - tail_size), SEEK_SET) == 0 &&
                    std::fread(tail.data(), 1, tail_size, file) == tail_size;
  std::rewind(file);
  return read ? ScreenFilePictureSize(tail, file_size) : file_size;
}

// While a screen file is sent its pause and stop keys act at once, also
// while a write waits for the line to take a piece; on every way out too.
struct ScreenFileKeys {
  ScreenFileKeys() { SetScreenFileKeysLive(true); }
  ~ScreenFileKeys() { SetScreenFileKeysLive(false); }
  ScreenFileKeys(const ScreenFileKeys&) = delete;
  ScreenFileKeys& operator=(const ScreenFileKeys&) = delete;
};

// Acts on a pause or stop key typed so far: a stop drops what has not
// reached the line and what the line still holds; a pause holds the output
// until the next key. False to stop.
bool GoOnAfterRequest() {
  const char request = PendingRequest();
  if (request == 's') {
    ClearPendingRequest();
    DiscardCallerOutput();
    return false;
  }
  if (request == 'p') HoldOutputUntilNextKey();
  return true;
}

}  // namespace

size_t ReadScreenLine(std::FILE* file, char* buffer) { return ReadScreenLine(file, buffer, kScreenFileReadSize); }

size_t ReadScreenLine(std::FILE* file, char* buffer, uint64_t limit) {
  size_t count = 0;
  while (count < kScreenFileReadSize && count < limit) {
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
  if (!file.stream.Valid()) {
    LastError = kErrorFileNotFound;
    return 0;
  }
  std::setvbuf(file.stream.Get(), file.buffer.get(), _IOFBF, kSauceTailSize);
  uint64_t picture_left = PictureSizeOf(file.stream.Get());
  if (picture_left > kMaxScreenFileBytes) {
    // Refused whole, before a byte goes out: as a file that is not there.
    LastError = kErrorFileNotFound;
    return 0;
  }
  bool page_pausing = DoorControl.PagePausing && !file.rip;
  ClearPendingRequest();
  const ScreenFileKeys keys_live;
  uint8_t line_counter = kFirstLineCount;
  char line[kScreenFileReadSize + 1];
  size_t chunk_bytes = 0;
  for (;;) {
    // The keys are read after every line queued; a chunk goes out in one
    // write, during which they act as well.
    if (chunk_bytes >= kScreenFileChunkSize) {
      chunk_bytes = 0;
      DoorKernel();
    } else {
      ReadKeysNow();
    }
    if (!GoOnAfterRequest()) return 1;
    const size_t length = ReadScreenLine(file.stream.Get(), line, picture_left);
    if (length == 0) break;
    picture_left -= length;
    chunk_bytes += length;
    const char last = line[length - 1];
    if (last == '\r' || last == '\n') {
      ++line_counter;
      if (line_counter == DoorControl.ScreenLength && page_pausing) {
        if (!AskToContinue(&page_pausing)) return 1;
        line_counter = kFirstLineCount;
      }
    }
    DoorDisplay(line, length, true);
  }
  // The last chunk, a whole small file too, goes out while the keys act.
  FlushCallerOutput();
  if (PendingRequest() == 's') DiscardCallerOutput();  // what the line still holds
  return 1;
}
