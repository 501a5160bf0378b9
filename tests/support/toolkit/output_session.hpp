// Test support: a recording fake of the caller's line and a fixture that
// starts the toolkit's output on it, with the door's ending observable as an
// exception. The parts up to the output are reset around each test; the
// kernel's fixture (kernel_session.hpp) and the whole toolkit's
// (toolkit_session.hpp) stand on more parts and reset them too.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "toolkit/control/door_control.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/screen/screen_model.hpp"

namespace test_support {

// Thrown by the test's process ending instead of leaving the process.
struct DoorExited {
  int errorlevel;
};

// Records every byte sent; hands out the scripted keys one per read, then
// stays quiet for one wait (the monotonic clock moves on by it, so a lone
// Esc at the end is delivered, and no time is spent) and reports the carrier
// gone after that (so a test that runs out of keys ends, never hangs).
class RecordingLine final : public toolkit::Line {
 public:
  bool Write(const uint8_t* bytes, size_t length) override;
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override;
  void DiscardOutput() override { ++discards; }

  std::string sent;
  std::string keys;
  size_t keys_taken = 0;
  bool quiet_wait_given = false;  // since the last key
  int discards = 0;
};

enum class Mode { kPlain, kAnsi, kAvatar, kLocal };

// Starts the toolkit for one test on a RecordingLine (or, in kLocal, with
// no line): DoorControl cleared, LocalScreen blank, CurrentAttribute -1.
class OutputSession : public ::testing::Test {
 protected:
  void SetUp() override { StartSession(Mode::kAnsi); }
  void TearDown() override;
  // Puts the parts the fixture stands on back to their start.
  virtual void ResetParts();
  // Starts them, once the settings and the line are in place.
  virtual void StartParts();

  void StartSession(Mode mode);
  // The bytes sent since the last call (with what the output buffer still
  // holds), and forgets them.
  std::string TakeSent();
  const toolkit::ScreenModel& Screen() const;

  RecordingLine* line = nullptr;
};

// Runs a piece of door code until the door ends; returns the errorlevel,
// or -1 when it returned without exiting.
template <typename Body>
int RunUntilExit(Body body) {
  try {
    body();
  } catch (const DoorExited& exited) {
    return exited.errorlevel;
  }
  return -1;
}

}  // namespace test_support
