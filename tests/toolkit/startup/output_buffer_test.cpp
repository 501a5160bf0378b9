// The caller's output buffer: what the door writes goes out in one write
// when the door next waits for the caller, before a child program, before
// a hang-up and when a timer warns; and a screen file streams in chunks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/windows/send_file.hpp"

namespace {

using test_support::Mode;
using test_support::RunUntilExit;

constexpr long kStart = 1000;

// A line that logs what the toolkit does to it, in order ("write 12;",
// "read;", "release;", "hang up;"), and hands out scripted keys one per
// read; once they are used up a read that may wait finds the carrier gone.
class LoggingLine final : public toolkit::Line {
 public:
  explicit LoggingLine(std::string* log, std::string keys) : log_(log), keys_(std::move(keys)) {}
  bool Write(const uint8_t*, size_t length) override {
    *log_ += "write " + std::to_string(length) + ";";
    return true;
  }
  int Read(uint8_t* buffer, size_t, int timeout_ms) override {
    *log_ += "read;";
    if (taken_ < keys_.size()) {
      buffer[0] = static_cast<uint8_t>(keys_[taken_++]);
      return 1;
    }
    return timeout_ms > 0 ? -1 : 0;
  }
  void Release() override { *log_ += "release;"; }
  void HangUp() override { *log_ += "hang up;"; }

 private:
  std::string* log_;
  std::string keys_;
  size_t taken_ = 0;
};

class OutputBufferTest : public test_support::ToolkitSession {
 protected:
  void SetUp() override {
    platform::SetMonotonicClockForTest(kStart);
    StartSession(Mode::kAnsi);
  }
  void TearDown() override {
    ToolkitSession::TearDown();
    platform::SetMonotonicClockForTest(-1);
    unsetenv("DINORO_INACTIVITY");
  }
  // Puts a LoggingLine with the keys on the toolkit.
  void UseLoggingLine(const std::string& keys = "") {
    toolkit::SetCurrentLine(std::make_unique<LoggingLine>(&log, keys));
    line = nullptr;
  }
  // Draws a little screen of many operations: 31 bytes for an ANSI caller.
  static void DrawLittleScreen() {
    DoorSetAttribute(0x1F);
    DoorSetCursor(3, 5);
    DoorDisplayString("Hello");
    DoorSetCursor(4, 5);
    DoorPrintf("%d", 42);
  }

  std::string log;
};

TEST_F(OutputBufferTest, AKeyWaitSendsWhatWasDrawnInOneWriteBeforeItReads) {
  for (const bool answer : {false, true}) {
    StartSession(Mode::kAnsi);
    UseLoggingLine("y");
    DrawLittleScreen();
    EXPECT_EQ(log, "") << "nothing goes out before the door waits";
    EXPECT_EQ(answer ? DoorGetAnswer("YN") : DoorGetKey(true), answer ? 'Y' : 'y');
    EXPECT_EQ(log, "write 31;read;");
    log.clear();
  }
}

TEST_F(OutputBufferTest, AChildProgramStartsAfterWhatWasDrawnHasGone) {
  UseLoggingLine();
  DrawLittleScreen();
  const char* const arguments[] = {"true", nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "true", arguments, nullptr), 0);
  EXPECT_EQ(log.find("write 31;"), 0u) << log;
  EXPECT_LT(log.find("write 31;"), log.find("release;")) << log;
}

TEST_F(OutputBufferTest, AHangUpComesAfterWhatWasDrawnHasGone) {
  for (const bool hang_up : {true, false}) {
    StartSession(Mode::kAnsi);
    UseLoggingLine();
    DrawLittleScreen();
    EXPECT_EQ(RunUntilExit([hang_up] { DoorExit(2, hang_up); }), 2);
    EXPECT_EQ(log, hang_up ? "write 31;hang up;" : "write 31;");
    log.clear();
  }
}

TEST_F(OutputBufferTest, ATimerWarningWhileIdleGoesOutAtOnce) {
  const struct {
    const char* inactivity;
    long at;
  } warnings[] = {
      {"0", 5 * 60},    // five minutes left of ten
      {"300", 4 * 60},  // a minute before the inactivity timeout
  };
  for (const auto& warning : warnings) {
    setenv("DINORO_INACTIVITY", warning.inactivity, 1);
    platform::SetMonotonicClockForTest(kStart);
    StartSession(Mode::kAnsi);
    DoorControl.TimeLeft = 10;
    toolkit::StartKernelForTest();
    UseLoggingLine();
    platform::SetMonotonicClockForTest(kStart + warning.at);
    // One pass of the kernel, as an idle key wait makes each second.
    EXPECT_EQ(RunUntilExit([] { DoorKernel(); }), -1);
    ASSERT_EQ(log.rfind("read;write ", 0), 0u) << log;
    EXPECT_EQ(log.back(), ';') << "the warning was sent in the pass that gave it: " << log;
    EXPECT_EQ(log.find("read;", 1), std::string::npos) << log;
    log.clear();
  }
}

TEST_F(OutputBufferTest, ALongScreenFileStreamsOneWritePerChunk) {
  test_support::TempDirectory directory;
  test_support::CurrentDirectoryScope inside{directory.path()};
  const std::string row = std::string(62, 'x') + "\r\n";
  std::string text;
  while (text.size() < 3 * toolkit::kScreenFileChunkSize) text += row;
  text += row;  // the start of a fourth chunk
  test_support::WriteFile(directory / "long.asc", text);
  DoorControl.PagePausing = false;
  UseLoggingLine();
  EXPECT_EQ(DoorSendFile("long.asc"), 1);
  // The keys are read after every line; the writes are one per chunk, the
  // last piece's at the file's end.
  std::string writes;
  for (size_t at = log.find("write "); at != std::string::npos; at = log.find("write ", at + 1)) {
    writes += log.substr(at, log.find(';', at) + 1 - at);
  }
  const std::string chunk = "write " + std::to_string(toolkit::kScreenFileChunkSize) + ";";
  EXPECT_EQ(writes, chunk + chunk + chunk + "write " + std::to_string(row.size()) + ";");
}

}  // namespace
