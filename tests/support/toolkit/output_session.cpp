// Test support: the recording line and the output's session fixture.
#include "tests/support/toolkit/output_session.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/log/sysop_log.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace test_support {
namespace {

[[noreturn]] void ThrowDoorExited(int exit_code) { throw DoorExited{exit_code}; }

}  // namespace

bool RecordingLine::Write(const uint8_t* bytes, size_t length) {
  sent.append(reinterpret_cast<const char*>(bytes), length);
  return true;
}

// Scripted keys come first, whatever the timeout. After them a poll with no timeout finds nothing
// and leaves the state alone; the first real wait returns 0 and the next one -1. Keys added later
// start this over, since each key clears quiet_wait_given.
int RecordingLine::Read(uint8_t* buffer, size_t capacity, int timeout_ms) {
  if (keys_taken < keys.size()) {
    // One key per read, as a caller types them.
    (void)capacity;
    buffer[0] = static_cast<uint8_t>(keys[keys_taken++]);
    quiet_wait_given = false;
    return 1;
  }
  if (timeout_ms <= 0) return 0;
  if (quiet_wait_given) return -1;
  quiet_wait_given = true;
  // Moves the test clock by the whole timeout, so code that measures the wait sees it elapse.
  platform::AdvanceMonotonicClockForTest(timeout_ms);
  return 0;
}

void OutputSession::ResetParts() {
  toolkit::ResetDoorRun();
  toolkit::ResetLine();
  toolkit::ResetLocalScreen();
  toolkit::ResetOutputBuffer();
  toolkit::SetProcessEndForTest(nullptr);
}

void OutputSession::StartParts() { toolkit::MarkDoorStarted(); }

// The reset comes first and StartParts last, so the parts start with DoorControl, the process
// ending and the line already set. A test may call this again to change the mode.
void OutputSession::StartSession(Mode mode) {
  ResetParts();
  std::memset(&DoorControl, 0, sizeof DoorControl);
  LastError = 0;
  DoorControl.TimeLeft = 60;
  DoorControl.ScreenLength = 23;
  DoorControl.PagePausing = true;
  DoorControl.NodeNumber = 1;
  DoorControl.AnsiMode = mode == Mode::kAnsi || mode == Mode::kAvatar || mode == Mode::kLocal;
  DoorControl.AvatarMode = mode == Mode::kAvatar;
  DoorControl.LocalMode = mode == Mode::kLocal;
  DoorControl.SerialBps = mode == Mode::kLocal ? 0 : 38400;
  toolkit::SetProcessEndForTest(ThrowDoorExited);
  // No sysop log unless a test asks for one (SysopLogCapture).
  setenv(toolkit::kSysopLogSetting, "-", 1);
  // The setting covers a start-up that reads the environment, this call the log as it stands now.
  toolkit::ChooseSysopLogPlace("-");
  line = nullptr;
  if (mode != Mode::kLocal) {
    auto recording = std::make_unique<RecordingLine>();
    // The toolkit takes ownership below; line is only a borrowed pointer for scripting keys and
    // reading what was sent.
    line = recording.get();
    toolkit::SetCurrentLine(std::move(recording));
  }
  StartParts();
}

void OutputSession::TearDown() {
  ResetParts();
  // The reset parts may no longer hold the recording line, so the borrowed pointer is dropped with
  // them.
  line = nullptr;
}

std::string OutputSession::TakeSent() {
  if (line == nullptr) return {};
  toolkit::FlushCallerOutput();  // what the door wrote since its last wait
  std::string sent;
  // The swap hands over the bytes and leaves the record empty for the next call.
  sent.swap(line->sent);
  return sent;
}

const toolkit::ScreenModel& OutputSession::Screen() const { return toolkit::LocalScreen(); }

}  // namespace test_support
