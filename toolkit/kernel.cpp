// The kernel: the input queue, the line's service, the timers (time limit,
// inactivity), signals from the host, and the one way out, DoorExit.
#include "toolkit/kernel.hpp"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toolkit/console.hpp"
#include "toolkit/console_keys.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/line.hpp"
#include "toolkit/local_screen.hpp"
#include "toolkit/process_end.hpp"
#include "toolkit/startup.hpp"
#include "toolkit/status_line.hpp"

namespace toolkit {
namespace {

constexpr size_t kKeyQueueSize = 256;
constexpr uint8_t kEscape = 27;
constexpr long kDefaultInactivitySeconds = 300;
constexpr long kInactivityWarningSeconds = 60;
constexpr std::array<long, 3> kTimeWarningSeconds = {300, 120, 60};

struct KernelState {
  bool started = false;
  bool exiting = false;
  std::array<char, kKeyQueueSize> keys{};
  size_t key_head = 0;
  size_t key_count = 0;
  char pending_request = 0;
  long start_seconds = 0;
  long time_allowed_seconds = 0;
  long last_key_seconds = 0;
  long inactivity_seconds = kDefaultInactivitySeconds;
  size_t time_warnings_given = 0;
  bool inactivity_warned = false;
  StatusPage status_page = StatusPage::kCaller;
  bool chatting = false;
  bool chat_ended = false;
};

KernelState kernel;
volatile sig_atomic_t hang_up_signal = 0;

std::unique_ptr<Line> current_line;
std::unique_ptr<Console> current_console;

long MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec);
}

void NoteHangUpSignal(int) { hang_up_signal = 1; }

// SIGHUP (the host saw the caller leave) and SIGTERM end the door through
// DoorExit; SIGPIPE becomes a failed write, which is a carrier loss too.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteHangUpSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Takes the bytes the caller typed into the input queue. Cursor-key and
// function-key sequences (ESC [ ... or ESC O x in one read) are dropped
// whole, so an arrow key is not taken for Esc; NUL bytes carry no key.
void QueueCallerBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t byte = bytes[i];
    if (byte == 0) continue;
    if (byte == kEscape && i + 1 < count && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
      i += 2;
      while (i < count && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
      continue;
    }
    QueueKey(static_cast<char>(byte));
  }
}

// Reads what the line has now (waiting up to timeout_ms); carrier loss ends the door.
void ServeLine(int timeout_ms) {
  Line* line = current_line.get();
  if (line == nullptr) return;
  uint8_t buffer[256];
  int count = line->Read(buffer, sizeof buffer, timeout_ms);
  if (count < 0) DoorExit(1, false);
  if (count > 0) QueueCallerBytes(buffer, count);
}

// The caller's time and the inactivity clock start when the settings are known.
void StartTimers() {
  kernel.start_seconds = MonotonicSeconds();
  kernel.last_key_seconds = kernel.start_seconds;
  kernel.time_allowed_seconds = 60L * DoorControl.TimeLeft;
}

// Writes a warning in plain words on row 24 of the caller's screen, below
// the door's screens, and puts the cursor and colour back.
void WarnCaller(const char* text) {
  if (current_line == nullptr) return;
  if (CurrentCallerMode() == CallerMode::kPlain) {
    SendToCaller("\r\n", 2);
    SendToCaller(text, std::strlen(text));
    SendToCaller("\r\n", 2);
    return;
  }
  ScreenModel& screen = LocalScreen();
  int row = screen.CursorRow();
  int column = screen.CursorColumn();
  int16_t attribute = CurrentAttribute;
  DoorSetCursor(24, 1);
  DoorSetAttribute(0x4f);
  DoorDisplay(text, std::strlen(text), false);
  DoorSetCursor(row, column);
  DoorSetAttribute(attribute);
}

void CheckTimers() {
  long now = MonotonicSeconds();
  long left = kernel.time_allowed_seconds - (now - kernel.start_seconds);
  if (left <= 0) DoorExit(3, false);
  if (kernel.time_warnings_given < kTimeWarningSeconds.size() && left <= kTimeWarningSeconds[kernel.time_warnings_given]) {
    while (kernel.time_warnings_given < kTimeWarningSeconds.size() && left <= kTimeWarningSeconds[kernel.time_warnings_given]) {
      ++kernel.time_warnings_given;
    }
    char warning[80];
    long minutes = (left + 59) / 60;
    std::snprintf(warning, sizeof warning, " Warning: %ld minute%s left in this session. ", minutes, minutes == 1 ? "" : "s");
    WarnCaller(warning);
  }
  long idle = now - kernel.last_key_seconds;
  if (idle >= kernel.inactivity_seconds) DoorExit(4, true);
  if (!kernel.inactivity_warned && idle >= kernel.inactivity_seconds - kInactivityWarningSeconds) {
    kernel.inactivity_warned = true;
    WarnCaller(" Are you still there? Press a key, or the call ends in one minute. ");
  }
}

// Echoes a chat key on both screens: Enter starts a new line, backspace
// takes the last character back.
void EchoChatKey(char key) {
  if (key == '\r' || key == '\n') {
    DoorDisplay("\r\n", 2, true);
  } else if (key == '\b' || key == 127) {
    DoorDisplay("\b \b", 3, true);
  } else if (static_cast<uint8_t>(key) >= 32) {
    DoorDisplay(&key, 1, true);
  }
}

// The sysop's chat: the screen is handed to the door's hooks before and
// after; both sides type lines that both see, until the sysop ends it.
void RunChat() {
  kernel.chatting = true;
  kernel.chat_ended = false;
  if (DoorControl.BeforeChatHook != nullptr) DoorControl.BeforeChatHook();
  DoorDisplayString("The sysop would like to chat with you. (The sysop ends the chat.)\r\n\r\n");
  while (!kernel.chat_ended) {
    while (KeyWaiting()) EchoChatKey(TakeKey());
    WaitForInput(1000);
  }
  kernel.chatting = false;
  FlushInput();
  if (DoorControl.AfterChatHook != nullptr) DoorControl.AfterChatHook();
}

}  // namespace

Line* CurrentLine() { return current_line.get(); }
void SetCurrentLine(std::unique_ptr<Line> line) { current_line = std::move(line); }
Console* CurrentConsole() { return current_console.get(); }
void SetCurrentConsole(std::unique_ptr<Console> console) { current_console = std::move(console); }

void EnsureStarted() {
  if (!kernel.started) DoorInit();
}

void SendToCaller(const void* bytes, size_t length) {
  Line* line = current_line.get();
  if (line == nullptr || length == 0 || kernel.exiting) return;
  if (!line->Write(static_cast<const uint8_t*>(bytes), length)) DoorExit(1, false);
}

void QueueKey(char key) {
  char lower = static_cast<char>(key | 0x20);
  if (lower == 'p') kernel.pending_request = 'p';
  if (lower == 's' || key == 3 || key == 11 || key == 24) kernel.pending_request = 's';
  kernel.last_key_seconds = MonotonicSeconds();
  kernel.inactivity_warned = false;
  if (kernel.key_count == kKeyQueueSize) return;  // typed far ahead: the oldest keys stay
  kernel.keys[(kernel.key_head + kernel.key_count) % kKeyQueueSize] = key;
  ++kernel.key_count;
}

bool KeyWaiting() { return kernel.key_count > 0; }

char TakeKey() {
  if (kernel.key_count == 0) return 0;
  char key = kernel.keys[kernel.key_head];
  kernel.key_head = (kernel.key_head + 1) % kKeyQueueSize;
  --kernel.key_count;
  return key;
}

void FlushInput() {
  kernel.key_head = 0;
  kernel.key_count = 0;
}

char PendingRequest() { return kernel.pending_request; }
void ClearPendingRequest() { kernel.pending_request = 0; }

void HandleConsoleKey(int key) {
  if (kernel.chatting && (key == kConsoleF1 || key == kEscape)) {
    kernel.chat_ended = true;
    return;
  }
  switch (key) {
    case kConsoleF1:
      RunChat();
      return;
    case kConsoleF1 + 1:
      DoorExit(2, true);
    case kConsoleF1 + 2:
      DoorExit(5, false);
    case kConsoleF1 + 4:
      AdjustTimeLeft(1);
      return;
    case kConsoleF1 + 5:
      AdjustTimeLeft(-1);
      return;
    case kConsoleF1 + 8:
      kernel.status_page = kernel.status_page == StatusPage::kCaller ? StatusPage::kSysopKeys : StatusPage::kCaller;
      return;
    default:
      // The sysop's typing counts as the caller's, as on a local keyboard.
      if (key > 0 && key < 256) QueueKey(static_cast<char>(key));
  }
}

void WaitForInput(int timeout_ms) {
  Line* line = current_line.get();
  Console* console = current_console.get();
  pollfd descriptors[2];
  nfds_t count = 0;
  if (line != nullptr && line->PollDescriptor() >= 0) descriptors[count++] = {line->PollDescriptor(), POLLIN, 0};
  if (console != nullptr && console->PollDescriptor() >= 0) {
    descriptors[count++] = {console->PollDescriptor(), POLLIN, 0};
  }
  if (line != nullptr && line->PollDescriptor() < 0) {
    // A line without a descriptor (a test's fake) waits inside its own Read.
    ServeLine(timeout_ms);
    return;
  }
  if (count > 0) {
    poll(descriptors, count, timeout_ms);
  } else {
    timespec pause{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  DoorKernel();
}

long SecondsLeft() { return kernel.time_allowed_seconds - (MonotonicSeconds() - kernel.start_seconds); }

void AdjustTimeLeft(int minutes) {
  kernel.time_allowed_seconds += 60L * minutes;
  long used_minutes = (MonotonicSeconds() - kernel.start_seconds) / 60;
  DoorControl.TimeLeft = static_cast<int16_t>(kernel.time_allowed_seconds / 60 - used_minutes);
}

void ResetKernelForTest() {
  kernel = KernelState();
  hang_up_signal = 0;
  current_line.reset();
  current_console.reset();
}

void StartKernelForTest() {
  kernel.started = true;
  StartTimers();
}

}  // namespace toolkit

using namespace toolkit;

void DoorInit() {
  if (kernel.started) return;
  kernel.started = true;  // the start itself may draw (the local name window)
  StartTimers();
  StartToolkit();
  InstallSignalHandlers();
  StartTimers();
}

void DoorKernel() {
  EnsureStarted();
  if (kernel.exiting) return;
  if (hang_up_signal) DoorExit(1, false);
  ServeLine(0);
  if (Console* console = current_console.get()) {
    console->ReadKeys();
    DrawStatusLine(LocalScreen(), kernel.status_page, SecondsLeft());
    console->Render(LocalScreen());
  }
  CheckTimers();
}

void DoorSleep(int milliseconds) {
  EnsureStarted();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    DoorKernel();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= milliseconds) return;
    WaitForInput(static_cast<int>(milliseconds - elapsed));
  }
}

void DoorExit(int errorlevel, bool hang_up) {
  if (kernel.exiting) EndProcess(errorlevel);
  kernel.exiting = true;
  FinishToolkit(errorlevel, hang_up);
  EndProcess(errorlevel);
}
