// The kernel's timers on a fixed clock (the time limit with its 5, 2 and 1
// minute warnings, the inactivity timeout with its warning, the sysop's
// minute keys), the sysop's keys from a console (hang up, back to the BBS,
// the key page, chat with the door's hooks), the inactivity setting, keys
// split across reads on the caller's line and the console, and the bounds
// on a caller's flood.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "tests/support/toolkit/keeping_line.hpp"
#include "tests/support/toolkit/kernel_session.hpp"
#include "toolkit/console/console.hpp"
#include "toolkit/control/limits.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/line/caller_terminal_line.hpp"
#include "toolkit/line/descriptor_line.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/screen/key_decoder.hpp"

namespace {

using test_support::DoorExited;
using test_support::RunUntilExit;

constexpr long kStart = 1000;

// The bytes of a warning on row 24 for an ANSI caller whose colour is grey
// on black and whose cursor stands at (1, 1): text padded to 79 columns in
// bright white on red, then the cursor and the colour put back.
std::string WarningBytes(const std::string& text) {
  return "\x1b[24;1H\x1b[1;41m" + text + std::string(79 - text.size(), ' ') + "\x1b[1;1H\x1b[0;37;40m";
}

// A console that hands the kernel scripted keys, a few per read (or
// scripted bytes, one piece per read, for the kernel to decode), and counts
// its renders. Its descriptor is always ready, so no wait lasts.
class ScriptedConsole final : public toolkit::Console {
 public:
  explicit ScriptedConsole(std::vector<int> keys) : keys_(std::move(keys)) {
    if (pipe(ready_) == 0) (void)!write(ready_[1], "k", 1);
  }
  explicit ScriptedConsole(std::vector<std::string> reads) : ScriptedConsole(std::vector<int>{}) {
    reads_ = std::move(reads);
  }
  ~ScriptedConsole() override {
    close(ready_[0]);
    close(ready_[1]);
  }
  int PollDescriptor() const override { return ready_[0]; }
  void ReadKeys(toolkit::ConsoleBytes hand_on) override {
    for (int n = 0; n < 4 && next_ < keys_.size(); ++n) toolkit::HandleConsoleKey(keys_[next_++]);
    if (next_read_ < reads_.size()) {
      const std::string& read = reads_[next_read_++];
      hand_on(reinterpret_cast<const uint8_t*>(read.data()), read.size());
    }
  }
  void Render(const toolkit::ScreenModel&) override { ++renders; }
  void Restore() override { ++restores; }
  int renders = 0;
  int restores = 0;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
  std::vector<std::string> reads_;
  size_t next_read_ = 0;
  int ready_[2] = {-1, -1};
};

// A line on a pipe, so the kernel's wait polls it: what the test writes is
// what the caller typed.
class PipeLine final : public toolkit::Line {
 public:
  PipeLine() { (void)!pipe(pipe_); }
  ~PipeLine() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }
  bool Write(const uint8_t*, size_t) override { return true; }
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    pollfd descriptor{pipe_[0], POLLIN, 0};
    if (poll(&descriptor, 1, timeout_ms) <= 0) return 0;
    return static_cast<int>(read(pipe_[0], buffer, capacity));
  }
  int PollDescriptor() const override { return pipe_[0]; }
  void Type(const std::string& keys) { (void)!write(pipe_[1], keys.data(), keys.size()); }

 private:
  int pipe_[2] = {-1, -1};
};

// Keys typed on the console: plain text, and the function keys by number.
std::vector<int> ConsoleKeys(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
int F(int number) { return toolkit::kKeyF1 + number - 1; }

class KernelTest : public test_support::KernelSession {
 protected:
  void SetUp() override {
    unsetenv("DINORO_INACTIVITY");
    platform::SetMonotonicClockForTest(kStart);
    StartSession(test_support::Mode::kAnsi);
    DoorSetAttribute(0x07);
    TakeSent();
  }
  void TearDown() override {
    platform::SetMonotonicClockForTest(-1);
    unsetenv("DINORO_INACTIVITY");
    KernelSession::TearDown();
  }

  // Starts again with the caller's minutes and the inactivity setting.
  void Restart(int16_t minutes, const char* inactivity = nullptr) {
    if (inactivity != nullptr) setenv("DINORO_INACTIVITY", inactivity, 1);
    platform::SetMonotonicClockForTest(kStart);
    StartSession(test_support::Mode::kAnsi);
    DoorControl.TimeLeft = minutes;
    toolkit::StartKernelForTest();
    DoorSetAttribute(0x07);
    TakeSent();
  }

  // Lets the clock stand at start + seconds and serves the kernel once; the
  // errorlevel when the door ended, -1 when it goes on.
  int At(long seconds) {
    platform::SetMonotonicClockForTest(kStart + seconds);
    return RunUntilExit([] { DoorKernel(); });
  }

  // Puts a console with the scripted keys, or with the reads of bytes, in place.
  ScriptedConsole* UseConsole(std::vector<int> keys) {
    return Install(std::make_unique<ScriptedConsole>(std::move(keys)));
  }
  ScriptedConsole* UseConsoleReads(std::vector<std::string> reads) {
    return Install(std::make_unique<ScriptedConsole>(std::move(reads)));
  }

 private:
  static ScriptedConsole* Install(std::unique_ptr<ScriptedConsole> console) {
    ScriptedConsole* raw = console.get();
    toolkit::SetCurrentConsole(std::move(console));
    return raw;
  }
};

TEST_F(KernelTest, TimeLimitWarnsAtFiveTwoAndOneMinutesThenEndsWithErrorlevelThree) {
  Restart(10, "0");
  const struct {
    long at;
    std::string sent;
  } steps[] = {
      {299, ""}, {300, WarningBytes(" Warning: 5 minutes left in this session. ")},
      {420, ""}, {480, WarningBytes(" Warning: 2 minutes left in this session. ")},
      {539, ""}, {540, WarningBytes(" Warning: 1 minute left in this session. ")},
      {599, ""},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(At(step.at), -1) << step.at;
    EXPECT_EQ(TakeSent(), step.sent) << step.at;
  }
  EXPECT_EQ(At(600), 3);
  EXPECT_EQ(toolkit::MinutesLeftNow(), 0) << "the drop file is told no minutes are left";
}

TEST_F(KernelTest, ASessionStartingBelowAMarkHearsItsMinutesOnce) {
  Restart(3);
  EXPECT_EQ(At(0), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Warning: 3 minutes left in this session. "));
  EXPECT_EQ(At(1), -1);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(At(60), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Warning: 2 minutes left in this session. "));
}

TEST_F(KernelTest, MinutesLeftForTheDropFileAreThoseAllowedLessWholeMinutesUsed) {
  Restart(20, "0");
  EXPECT_EQ(At(12 * 60 + 30), -1);
  EXPECT_EQ(toolkit::MinutesLeftNow(), 8);
}

TEST_F(KernelTest, SysopMinuteKeysMoveTheLimitAndGiveTheWarningAgain) {
  Restart(2, "0");
  EXPECT_EQ(At(0), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Warning: 2 minutes left in this session. "));
  UseConsole({F(5), F(5), F(5), F(5)});
  EXPECT_EQ(At(1), -1);
  EXPECT_EQ(DoorControl.TimeLeft, 6);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(At(61), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Warning: 5 minutes left in this session. "));
  // Six minutes less leave none: the limit has passed.
  UseConsole({F(6), F(6), F(6), F(6), F(6), F(6)});
  EXPECT_EQ(At(62), -1) << "the keys are read after the check";
  EXPECT_EQ(At(63), 3);
}

TEST_F(KernelTest, InactivityWarnsAMinuteAheadAndEndsWithErrorlevelFour) {
  Restart(60);
  EXPECT_EQ(toolkit::InactivityTimeoutSeconds(), 300);
  EXPECT_EQ(At(239), -1);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(At(240), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Are you still there? Press a key, or the call ends in 60 seconds. "));
  // A key answers it: the warning row is cleared and the count starts again.
  platform::SetMonotonicClockForTest(kStart + 250);
  TypeKeys("x");
  EXPECT_EQ(RunUntilExit([] { DoorKernel(); }), -1);
  EXPECT_EQ(TakeSent(), "\x1b[24;1H" + std::string(79, ' ') + "\x1b[1;1H");
  EXPECT_EQ(At(489), -1);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(At(490), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Are you still there? Press a key, or the call ends in 60 seconds. "));
  EXPECT_EQ(At(550), 4);
}

TEST_F(KernelTest, AShortInactivityTimeoutWarnsAtHalfTime) {
  Restart(60, "10");
  EXPECT_EQ(At(4), -1);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(At(5), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Are you still there? Press a key, or the call ends in 5 seconds. "));
  EXPECT_EQ(At(10), 4);
}

TEST_F(KernelTest, InactivitySettingTakesWholeSecondsOnly) {
  const struct {
    const char* text;
    long seconds;
  } cases[] = {
      {"", 300}, {"45", 45}, {"0", 0}, {"abc", 300}, {"-5", 300}, {"12s", 300}, {"999999999999", 86400},
  };
  for (const auto& c : cases) {
    Restart(60, c.text);
    EXPECT_EQ(toolkit::InactivityTimeoutSeconds(), c.seconds) << "'" << c.text << "'";
  }
  Restart(60, "0");
  EXPECT_EQ(At(3000), -1) << "0 turns the timeout off";
}

TEST_F(KernelTest, SysopHangsUpWithTwoAndSendsBackWithFive) {
  UseConsole({F(2)});
  EXPECT_EQ(At(0), 2);
  Restart(60);
  UseConsole({F(3)});
  EXPECT_EQ(At(0), 5);
}

TEST_F(KernelTest, FunctionKeyNinePutsTheSysopKeysAndTheNoticeOnTheStatusLine) {
  std::strcpy(DoorControl.StatusLineNotice, "Dinoro status notice");
  std::strcpy(DoorControl.UserName, "Jane Caller");
  UseConsole({F(9)});
  EXPECT_EQ(At(0), -1);
  auto row = [&](int number) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(Screen().At(number, column).character);
    return text;
  };
  EXPECT_EQ(row(24).substr(0, 40), " F1 Chat  F2 Hang up  F3 Back to BBS  F5");
  EXPECT_EQ(row(25).substr(0, 21), "Dinoro status notice ");
  UseConsole({F(9)});
  EXPECT_EQ(At(1), -1);
  EXPECT_EQ(row(24).substr(0, 13), " Jane Caller ");
  EXPECT_NE(row(25).find("Time left:  60 min"), std::string::npos) << row(25);
}

std::string hook_calls;

void BeforeChat() {
  hook_calls += "before;";
  DoorClearScreen();
}
void AfterChat() { hook_calls += "after;"; }

TEST_F(KernelTest, ChatRunsBetweenTheDoorsHooksAndEchoesBothSides) {
  hook_calls.clear();
  DoorControl.BeforeChatHook = BeforeChat;
  DoorControl.AfterChatHook = AfterChat;
  std::string sent;
  toolkit::SetCurrentLine(std::make_unique<test_support::KeepingLine>(&sent));
  toolkit::QueueKey('z');  // typed before the chat: never part of it, never for the door
  std::vector<int> keys = {F(1)};
  for (int key : ConsoleKeys("Hi\r")) keys.push_back(key);
  keys.push_back(27);
  UseConsole(keys);
  EXPECT_EQ(At(0), -1);
  EXPECT_EQ(hook_calls, "before;after;");
  EXPECT_EQ(sent,
            "\f\x1b[0;37;40m"  // the hook's clear screen
            "The sysop would like to chat with you. (The sysop ends the chat.)\r\n\r\n"
            "Hi\r\n");
  EXPECT_FALSE(toolkit::KeyWaiting()) << "keys of the chat never reach the door";
  EXPECT_EQ(Screen().At(3, 1).character, 'H');
}

// The caller's line below hands one byte per read, so every key is split
// across reads; the clock stands still unless a test moves it.
TEST_F(KernelTest, ACallersCursorKeysReachOnlyTheCursorKeyWaitAndNeverCountAsActivity) {
  TypeKeys("\x1b[A\x1b[6~x\x1bOF");
  EXPECT_EQ(DoorGetCursorOrKey(true), kDoorKeyUp);
  EXPECT_EQ(DoorGetCursorOrKey(true), kDoorKeyPageDown);
  EXPECT_EQ(DoorGetCursorOrKey(true), 'x');
  EXPECT_EQ(DoorGetCursorOrKey(true), kDoorKeyEnd);
  EXPECT_EQ(DoorGetCursorOrKey(false), 0);
  TypeKeys("\x1b[B\x1b[H\x1b[5~y");
  EXPECT_EQ(DoorGetAnswer("XY"), 'Y') << "a key set's wait skips the cursor keys";
  TypeKeys("\x1b[B");
  for (int read = 0; read < 3; ++read) EXPECT_EQ(DoorGetKey(false), 0) << "read " << read;
  EXPECT_FALSE(toolkit::KeyWaiting()) << "a key wait drops the cursor keys it passes";

  Restart(60);
  TypeKeys("\x1b[A\x1b[B");
  for (int read = 0; read < 6; ++read) EXPECT_EQ(At(239), -1);
  EXPECT_EQ(At(240), -1);
  EXPECT_EQ(TakeSent(), WarningBytes(" Are you still there? Press a key, or the call ends in 60 seconds. "))
      << "cursor keys are no activity";
  EXPECT_EQ(At(300), 4);
}

TEST_F(KernelTest, ACallersArrowSplitAcrossReadsIsDroppedAndALoneEscWaitsForItsEscapeTime) {
  TypeKeys("\x1b[A\x1b");
  for (int read = 0; read < 4; ++read) EXPECT_EQ(DoorGetKey(false), 0) << "read " << read;
  EXPECT_EQ(DoorGetKey(false), 0) << "the Esc is held while something may follow it";
  platform::SetMonotonicClockForTest(kStart + 1);
  EXPECT_EQ(DoorGetKey(false), 27) << "a key wait that finds nothing does not lose the Esc";
  EXPECT_EQ(DoorGetKey(false), 0);
}

TEST_F(KernelTest, EnterThenCtrlJASecondLaterAreTwoKeys) {
  TypeKeys("\r");
  EXPECT_EQ(DoorGetKey(false), '\r');
  platform::SetMonotonicClockForTest(kStart + 1);
  TypeKeys("\n");
  EXPECT_EQ(DoorGetKey(false), '\n');
}

TEST_F(KernelTest, AKeyWaitWakesForAHeldEscLongBeforeItsSlice) {
  platform::SetMonotonicClockForTest(-1);
  toolkit::StartKernelForTest();  // the timers on the real clock
  auto pipe_line = std::make_unique<PipeLine>();
  pipe_line->Type("\x1b");
  toolkit::SetCurrentLine(std::move(pipe_line));
  const long start = platform::MonotonicMs();
  EXPECT_EQ(DoorGetKey(true), 27);
  EXPECT_LT(platform::MonotonicMs() - start, 1000) << "the wait ended at the escape time, not at the key slice";
}

TEST_F(KernelTest, ASysopKeySplitAcrossReadsIsOneKeyAndNeverTypedForTheCaller) {
  Restart(60, "0");
  UseConsoleReads({"\x1b", "[1", "5~", "\x1bO", "S", "\x1b[2", "4;80R"});
  for (int read = 0; read < 7; ++read) EXPECT_EQ(At(0), -1) << "read " << read;
  EXPECT_EQ(DoorControl.TimeLeft, 61) << "F5 gave a minute";
  EXPECT_FALSE(toolkit::KeyWaiting()) << "F4 and a cursor report are no keys for the caller";
  UseConsoleReads({"\x1b"});
  EXPECT_EQ(At(1), -1);
  EXPECT_FALSE(toolkit::KeyWaiting()) << "the sysop's Esc is held for its escape time";
  EXPECT_EQ(At(2), -1);
  EXPECT_EQ(toolkit::TakeKey(), 27) << "then typed for the caller";
}

TEST_F(KernelTest, TheConsolesCursorKeysReachTheCursorKeyWaitAndItsFunctionKeysStayTheSysops) {
  Restart(60, "0");
  // Up, Page Down, F5 (a minute more), End, then a plain key.
  UseConsoleReads({"\x1b[A", "\x1b[6~", "\x1b[15~", "\x1bOF", "x"});
  for (int read = 0; read < 5; ++read) EXPECT_EQ(At(0), -1) << "read " << read;
  EXPECT_EQ(DoorControl.TimeLeft, 61) << "F5 stays the sysop's";
  EXPECT_EQ(DoorGetCursorOrKey(false), kDoorKeyUp);
  EXPECT_EQ(DoorGetCursorOrKey(false), kDoorKeyPageDown);
  EXPECT_EQ(DoorGetCursorOrKey(false), kDoorKeyEnd);
  EXPECT_EQ(DoorGetCursorOrKey(false), 'x');
  EXPECT_EQ(DoorGetCursorOrKey(false), 0);
}

}  // namespace

// A caller who floods: the line always has more NULs than asked for. Counts
// the bytes taken and the largest read asked for; records what was sent.
class FloodLine final : public toolkit::Line {
 public:
  bool Write(const uint8_t* bytes, size_t length) override {
    sent.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  int Read(uint8_t* buffer, size_t capacity, int) override {
    std::memset(buffer, 0, capacity);
    taken += capacity;
    largest_read = std::max(largest_read, capacity);
    return static_cast<int>(capacity);
  }
  std::string sent;
  size_t taken = 0;
  size_t largest_read = 0;
};

namespace {

// Runs the kernel's pass the given number of times.
void KernelPasses(int count) {
  for (int pass = 0; pass < count; ++pass) DoorKernel();
}

}  // namespace

TEST_F(KernelTest, AFloodingCallerIsReadUpToTheBoundEachSecondAndTheDoorGoesOn) {
  Restart(10, "0");
  auto flood = std::make_unique<FloodLine>();
  FloodLine* flooding = flood.get();
  toolkit::SetCurrentLine(std::move(flood));
  KernelPasses(15);
  EXPECT_EQ(flooding->taken, 15 * toolkit::kMaxInputBytesPerPass) << "just under the second's bound: all read";
  KernelPasses(200);
  EXPECT_EQ(flooding->taken, toolkit::kMaxInputBytesPerSecond) << "the second's bound and not a byte more";
  EXPECT_EQ(flooding->largest_read, toolkit::kMaxInputBytesPerPass);
  // The door's output and its timers go on while the caller floods.
  DoorDisplayString("still here");
  DoorKernel();
  EXPECT_EQ(flooding->sent, "still here");
  EXPECT_EQ(At(1), -1);
  KernelPasses(200);
  EXPECT_EQ(flooding->taken, 2 * toolkit::kMaxInputBytesPerSecond) << "the next second brings a new allowance";
  EXPECT_EQ(At(10 * 60), 3) << "the time limit still ends the door";
}

namespace {

// A caller on a real socket line who floods with what carries no key: the
// telnet filter or the UTF-8 translation takes all of it out, and still
// every byte counts against the bounds.
class SocketFlood {
 public:
  SocketFlood(bool telnet, bool utf8) {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
    fcntl(ends_[1], F_SETFL, O_NONBLOCK);
    std::unique_ptr<toolkit::Line> line = toolkit::OpenDescriptorLine(ends_[0], ends_[0], telnet);
    if (utf8)
      line = std::make_unique<toolkit::CallerTerminalLine>(std::move(line), toolkit::CallerOutput::Characters::kUtf8);
    toolkit::SetCurrentLine(std::move(line));
  }
  ~SocketFlood() {
    toolkit::SetCurrentLine(nullptr);
    close(ends_[0]);
    close(ends_[1]);
  }
  SocketFlood(const SocketFlood&) = delete;
  SocketFlood& operator=(const SocketFlood&) = delete;

  // Fills the socket with the pattern over and over, as much as it holds.
  void Fill(const std::string& pattern) {
    std::string block;
    while (block.size() < 8192) block += pattern;
    while (write(ends_[1], block.data(), block.size()) > 0) {
    }
    waiting_ = Waiting();
  }
  // The bytes the door took off the socket since the last call.
  size_t Taken() {
    const size_t now = Waiting();
    const size_t taken = waiting_ - now;
    waiting_ = now;
    return taken;
  }
  // What the door sent the caller so far.
  std::string Replies() {
    std::string replies;
    char buffer[4096];
    ssize_t count;
    while ((count = recv(ends_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) replies.append(buffer, count);
    return replies;
  }

 private:
  size_t Waiting() const {
    int count = 0;
    ioctl(ends_[0], FIONREAD, &count);
    return static_cast<size_t>(count);
  }
  int ends_[2] = {-1, -1};
  size_t waiting_ = 0;
};

}  // namespace

TEST_F(KernelTest, AFloodThatCarriesNoKeyIsReadUpToTheSameBoundAndAnsweredABoundedNumberOfTimes) {
  const std::string offers("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x06", 15);
  const struct {
    const char* name;
    bool telnet;
    bool utf8;
    std::string pattern;
    std::string replies;  // after the door's offers
  } floods[] = {
      {"telnet NOPs", true, false, "\xff\xf1", ""},
      {"an unclosed subnegotiation", true, false, "\xff\xfa\x18" + std::string(61, 'x'), ""},
      {"a refused option asked for over and over", true, false, "\xff\xfb\x1f", "\xff\xfe\x1f\xff\xfe\x1f\xff\xfe\x1f"},
      {"0x80 bytes to a UTF-8 caller", false, true, "\x80", ""},
      {"characters without a code page 437 form", false, true, "\u20ac", ""},
      {"overlong Esc and Q to a UTF-8 caller over telnet", true, true, "\xe0\x80\x9b\xf0\x80\x81\x91", ""},
  };
  for (const auto& flood : floods) {
    Restart(10, "0");
    SocketFlood caller(flood.telnet, flood.utf8);
    caller.Fill(flood.pattern);
    KernelPasses(200);
    EXPECT_EQ(caller.Taken(), toolkit::kMaxInputBytesPerSecond) << flood.name << ": the second's bound";
    EXPECT_FALSE(toolkit::KeyWaiting()) << flood.name;
    EXPECT_EQ(At(1), -1);
    KernelPasses(200);
    EXPECT_EQ(caller.Taken(), toolkit::kMaxInputBytesPerSecond) << flood.name << ": the next second's";
    EXPECT_EQ(caller.Replies(), (flood.telnet ? offers : "") + flood.replies) << flood.name;
  }
}
