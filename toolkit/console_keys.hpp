// Decoding the sysop's keys from the bytes a console terminal sends: plain
// keys as themselves, function and cursor keys as codes above 255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

enum ConsoleKey : int {
  kConsoleF1 = 0x1001,  // F1 to F10 follow in order
  kConsoleF10 = 0x100A,
  kConsoleUp = 0x1101,
  kConsoleDown = 0x1102,
  kConsoleRight = 0x1103,
  kConsoleLeft = 0x1104,
  kConsoleUnknown = 0x1FFF,  // a sequence of no meaning here, to be ignored
};

// Decodes the key at the start of bytes; returns the bytes it used (at
// least 1 when length > 0) and stores the key.
size_t DecodeConsoleKey(const uint8_t* bytes, size_t length, int* key);

}  // namespace toolkit
