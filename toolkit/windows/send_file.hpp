// Screen-file display (DoorSendFile): the pieces of it that stand on their
// own, the line reader and the prompt shown at each screenful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/regular_file.hpp"
#include "toolkit/screen/screen_file_picture.hpp"

// Shows a screen file line by line on both screens, pausing at every
// screenful with "Continue? [Y/n/=]" while page pausing is on; the caller's
// s, Ctrl-C, Ctrl-K or Ctrl-X stops it, p holds it until the next key. A
// path without a dot tries .RIP, .AVT, .ANS and .ASC as the caller's mode
// allows. A SAUCE record at the end is not sent. 1 when the file was opened
// (shown whole or stopped), 0 with LastError 4 when not (3 for a null
// path). Only a regular file counts (a FIFO or device is never waited for);
// a file above the toolkit's size bound is refused whole. With links
// refused, as for the files a packet put in the work directory, a link is
// not opened either. The one-argument form follows links (the sysop's own
// screens).
[[nodiscard]] int DoorSendFile(const char* path);
[[nodiscard]] int DoorSendFile(const char* path, platform::Links links);

namespace toolkit {

// The prompt at each screenful, shown in colour 15 and erased afterwards.
inline constexpr char kContinuePrompt[] = "Continue? [Y/n/=]";
inline constexpr unsigned char kContinuePromptColour = 15;

// The most bytes one read of a screen file takes.
inline constexpr size_t kScreenFileReadSize = 255;
// A screen file goes out in chunks of at least this many bytes (whole
// lines): each chunk is one write, the last one at the file's end, and
// between chunks the kernel runs. The pause and stop keys are read after
// every line and while a chunk waits for the line to take it. A screen the
// door draws fits in one; a long file streams (the sample title is 4.3 KB).
inline constexpr size_t kScreenFileChunkSize = 8192;

// Reads the next piece of a screen file into buffer (room for
// kScreenFileReadSize bytes): up to and including the next line feed, at
// most kScreenFileReadSize bytes. The bytes are kept as they are (zeros
// included). The count read, 0 at the end of the file.
size_t ReadScreenLine(std::FILE* file, char* buffer);

// ReadScreenLine, taking at most limit bytes.
size_t ReadScreenLine(std::FILE* file, char* buffer, uint64_t limit);

}  // namespace toolkit
