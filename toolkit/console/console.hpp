// The sysop's console: the terminal the door was started from, when it is
// not the caller's line. It shows LocalScreen with the status line and
// gives the sysop's keys (in local mode also the caller's keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "toolkit/screen/screen_model.hpp"

namespace toolkit {

// Where a console hands the bytes the sysop typed: the kernel's decoding.
using ConsoleBytes = void (*)(const uint8_t* bytes, size_t count);

class Console {
 public:
  virtual ~Console() = default;
  // The descriptor the kernel polls for the sysop's keys, -1 for none.
  virtual int PollDescriptor() const = 0;
  // Takes the keys that are waiting and hands their bytes on.
  virtual void ReadKeys(ConsoleBytes hand_on) = 0;
  // Shows what changed on LocalScreen since the last call.
  virtual void Render(const ScreenModel& screen) = 0;
  // Puts the terminal back as it was found (every way out).
  virtual void Restore() = 0;
  // True once the terminal has gone (end of file, hung up): the kernel then
  // stops using the console.
  virtual bool Lost() const { return false; }
};

// The console in use; null when there is none (standard handles as the
// line, -SILENT, tests).
Console* CurrentConsole();
void SetCurrentConsole(std::unique_ptr<Console> console);
// Closes the console in use (a new session, in tests).
void ResetConsole();

}  // namespace toolkit
