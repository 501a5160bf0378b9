// Screen-file display (DoorSendFile): the pieces of it that stand on their
// own, the line reader and the prompt shown at each screenful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "toolkit/windows/screen_file_picture.hpp"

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
