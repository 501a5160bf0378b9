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
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/startup/limits.hpp"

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

}  // namespace

uint64_t ScreenFilePictureSize(std::string_view tail, uint64_t file_size) {
  constexpr size_t kRecordSize = 128;
  constexpr size_t kCommentCountAt = 104;
  constexpr size_t kCommentLineSize = 64;
  constexpr std::string_view kRecordId = "SAUCE00";
  constexpr std::string_view kCommentId = "COMNT";
  if (tail.size() < kRecordSize || tail.size() > file_size) return file_size;
  const std::string_view record = tail.substr(tail.size() - kRecordSize);
  if (record.substr(0, kRecordId.size()) != kRecordId) return file_size;
  size_t end = tail.size() - kRecordSize;
  // The comment block is taken only where it stands: counts in the record
  // are often wrong, and a missing block leaves the picture as it is.
  const size_t comment_lines = static_cast<unsigned char>(record[kCommentCountAt]);
  const size_t comment_size = kCommentId.size() + kCommentLineSize * comment_lines;
  if (comment_lines > 0 && end >= comment_size && tail.substr(end - comment_size, kCommentId.size()) == kCommentId) {
    end -= comment_size;
  }
  if (end > 0 && tail[end - 1] == '\x1a') --end;
  return file_size - (tail.size() - end);
}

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
  uint8_t line_counter = kFirstLineCount;
  char line[kScreenFileReadSize + 1];
  size_t chunk_bytes = 0;
  for (;;) {
    const size_t length = ReadScreenLine(file.stream.Get(), line, picture_left);
    if (length == 0) break;
    picture_left -= length;
    if (chunk_bytes >= kScreenFileChunkSize) {
      chunk_bytes = 0;
      DoorKernel();  // the chunk goes out; the keys typed meanwhile come in
      const char request = PendingRequest();
      ClearPendingRequest();
      if (request == 's') {
        DiscardCallerOutput();
        break;
      }
      if (request == 'p') {
        FlushInput();
        DoorGetKey(true);
        ClearPendingRequest();  // the key that ends the pause is no new request
      }
    }
    chunk_bytes += length;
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
  return 1;
}
