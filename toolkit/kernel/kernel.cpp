// The kernel: the input queue, the line's service, the timers (time limit,
// inactivity) with their warnings to the caller, the sysop's keys and chat,
// signals from the host, and the one way out, DoorExit.
#include "toolkit/kernel/kernel.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/console/console.hpp"
#include "toolkit/console/status_line.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/clock.hpp"
#include "toolkit/kernel/key_decoder.hpp"
#include "toolkit/kernel/process_end.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/line/line_output.hpp"
#include "toolkit/screen/local_screen.hpp"
#include "toolkit/screen/terminal_codes.hpp"
#include "toolkit/startup/startup.hpp"

namespace toolkit {
namespace {

constexpr size_t kKeyQueueSize = 256;
constexpr long kDefaultInactivitySeconds = 300;
constexpr long kLongestInactivitySeconds = 86400;
constexpr long kInactivityWarningSeconds = 60;
constexpr std::array<long, 3> kTimeWarningSeconds = {300, 120, 60};
// The caller's row for warnings: below the door's screens (rows 1 to 23).
constexpr int kWarningRow = 24;
constexpr size_t kWarningWidth = 79;  // short of column 80, so no terminal wraps or scrolls
constexpr uint8_t kWarningAttribute = 0x4F;  // bright white on red
// A line that keeps bringing bytes that carry no key (an endless stream of
// NULs, noise): after this many such bytes in a row, each wait first rests
// for a while before it reads the line again, so the door never spins.
constexpr size_t kNoiseBytesBeforeRest = 4096;
constexpr int kNoiseRestMs = 100;

struct KernelState {
  bool started = false;
  bool exiting = false;
  KeyDecoder caller_keys;   // the caller's key in progress
  KeyDecoder console_keys;  // the sysop's key in progress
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
  bool clear_warning_row = false;  // the caller answered the inactivity warning
  StatusPage status_page = StatusPage::kCaller;
  bool chat_requested = false;
  bool chatting = false;
  bool chat_ended = false;
  size_t noise_bytes = 0;  // bytes read in a row that brought no key
};

KernelState kernel;
long fixed_monotonic_seconds = -1;

std::unique_ptr<Line> current_line;
std::unique_ptr<Console> current_console;

// The kernel's monotonic clock; a clock a test fixed stands still.
long KernelMs() {
  if (fixed_monotonic_seconds >= 0) return fixed_monotonic_seconds * 1000;
  return MonotonicMs();
}

long MonotonicSeconds() { return KernelMs() / 1000; }

// Queues a key the caller typed. Cursor and function keys are dropped, so an
// arrow key is never taken for Esc, and they do not count as activity: the
// door never asks the caller's terminal anything, so only typed keys keep
// the call alive.
void QueueCallerKey(int key) {
  if (key > 0 && key < 256) QueueKey(static_cast<char>(key));
}

// Feeds bytes that came now to a key decoder; hands on each key they complete.
void DecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, size_t count, void (*hand_on)(int key)) {
  const long now = KernelMs();
  for (size_t i = 0; i < count; ++i) {
    const DecodedKeys decoded = decoder.Feed(bytes[i], now);
    for (size_t k = 0; k < decoded.count; ++k) hand_on(decoded.keys[k]);
  }
}

// Takes the bytes the caller typed into the input queue, through the
// caller's key decoder: a key split across reads is one key, the LF of a
// CR LF Enter is dropped (one Enter never answers two questions), NUL bytes
// carry no key.
void QueueCallerBytes(const uint8_t* bytes, int count) {
  DecodeBytes(kernel.caller_keys, bytes, static_cast<size_t>(count), QueueCallerKey);
}

// Hands on the keys that time alone completes: an Esc with nothing after it.
void DeliverDueKeys() {
  const long now = KernelMs();
  if (int key = kernel.caller_keys.TakeDueKey(now)) QueueCallerKey(key);
  if (int key = kernel.console_keys.TakeDueKey(now)) HandleConsoleKey(key);
}

// The wait cut short to the moment a key in progress is due, so a lone Esc
// arrives once its escape time has passed.
int WaitUntilKeyDue(int timeout_ms) {
  const long now = KernelMs();
  for (const KeyDecoder* decoder : {&kernel.caller_keys, &kernel.console_keys}) {
    const long due = decoder->MsUntilDue(now);
    if (due >= 0 && due < timeout_ms) timeout_ms = static_cast<int>(due);
  }
  return timeout_ms;
}

// Reads what the line has now (waiting up to timeout_ms); carrier loss ends the door.
void ServeLine(int timeout_ms) {
  Line* line = current_line.get();
  if (line == nullptr) return;
  uint8_t buffer[256];
  int count = line->Read(buffer, sizeof buffer, timeout_ms);
  if (count < 0) DoorExit(1, false);
  if (count <= 0) return;
  size_t keys_before = kernel.key_count;
  QueueCallerBytes(buffer, count);
  kernel.noise_bytes = kernel.key_count == keys_before ? kernel.noise_bytes + static_cast<size_t>(count) : 0;
}

// While the line brings only noise, a wait rests before it polls the line
// again; ending signals and the console still end the rest at once.
int NoiseRestMs(int timeout_ms) {
  return kernel.noise_bytes >= kNoiseBytesBeforeRest ? std::min(timeout_ms, kNoiseRestMs) : 0;
}

// A console whose terminal has gone (end of file, hung up) is dropped;
// without a line it was the caller's only way in: the call has ended.
void DropLostConsole() {
  Console* console = current_console.get();
  if (console == nullptr || !console->Lost()) return;
  current_console.reset();
  if (current_line == nullptr) DoorExit(1, false);
}

// DINORO_INACTIVITY as whole seconds: digits only, 0 for no timeout; anything
// else leaves the default.
long InactivitySetting() {
  const char* text = std::getenv("DINORO_INACTIVITY");
  if (text == nullptr || *text == '\0') return kDefaultInactivitySeconds;
  long seconds = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return kDefaultInactivitySeconds;
    seconds = std::min(seconds * 10 + (*digit - '0'), kLongestInactivitySeconds);
  }
  return seconds;
}

// The caller's time and the inactivity clock start when the settings are known.
void StartTimers() {
  kernel.start_seconds = MonotonicSeconds();
  kernel.last_key_seconds = kernel.start_seconds;
  kernel.time_allowed_seconds = 60L * DoorControl.TimeLeft;
  kernel.inactivity_seconds = InactivitySetting();
  kernel.time_warnings_given = 0;
  kernel.inactivity_warned = false;
}

// Whole minutes left for the drop file: the minutes allowed less the whole
// minutes used, as the write-back counts them; never below 0.
int16_t MinutesLeftNow() {
  long used_minutes = (MonotonicSeconds() - kernel.start_seconds) / 60;
  long minutes = kernel.time_allowed_seconds / 60 - used_minutes;
  return static_cast<int16_t>(std::clamp(minutes, 0L, 32767L));
}

// Writes text on the caller's warning row, padded with blanks to the row's
// width in the attribute given, and puts the cursor and the colour back.
// A caller without ANSI or AVATAR gets the text on lines of its own.
void WriteWarningRow(const char* text, uint8_t attribute) {
  if (current_line == nullptr) return;  // locally the status line shows the time
  char row_text[kWarningWidth + 1];
  std::snprintf(row_text, sizeof row_text, "%-*.*s", static_cast<int>(kWarningWidth), static_cast<int>(kWarningWidth),
                text);
  if (CurrentCallerMode() == CallerMode::kPlain) {
    if (*text == '\0') return;
    SendToCaller("\r\n", 2);
    SendToCaller(text, std::strlen(text));
    SendToCaller("\r\n", 2);
    return;
  }
  ScreenModel& screen = LocalScreen();
  int row = screen.CursorRow();
  int column = screen.CursorColumn();
  int16_t attribute_before = CurrentAttribute;
  DoorSetCursor(kWarningRow, 1);
  DoorSetAttribute(attribute);
  DoorDisplay(row_text, kWarningWidth, false);  // the local screen's row 24 is the status line
  DoorSetCursor(row, column);
  DoorSetAttribute(attribute_before >= 0 ? attribute_before : kBlankAttribute);
}

// The 5, 2 and 1 minute warnings, each once, as the time left passes them;
// a session that starts below a mark hears the minutes it has.
void WarnOfTimeLeft(long left) {
  if (kernel.time_warnings_given >= kTimeWarningSeconds.size() ||
      left > kTimeWarningSeconds[kernel.time_warnings_given]) {
    return;
  }
  while (kernel.time_warnings_given < kTimeWarningSeconds.size() &&
         left <= kTimeWarningSeconds[kernel.time_warnings_given]) {
    ++kernel.time_warnings_given;
  }
  char warning[kWarningWidth + 1];
  long minutes = (left + 59) / 60;
  std::snprintf(warning, sizeof warning, " Warning: %ld minute%s left in this session. ", minutes,
                minutes == 1 ? "" : "s");
  WriteWarningRow(warning, kWarningAttribute);
}

// The seconds of warning before the inactivity timeout: a minute, or half
// the timeout when it is shorter than two minutes.
long InactivityWarningLead() { return std::min(kInactivityWarningSeconds, kernel.inactivity_seconds / 2); }

// Seconds until the time limit or the inactivity timeout ends the door,
// whichever comes first.
long SecondsUntilATimerEnds() {
  if (kernel.inactivity_seconds == 0) return SecondsLeft();
  return std::min(SecondsLeft(), kernel.inactivity_seconds - (MonotonicSeconds() - kernel.last_key_seconds));
}

// Ends the door when the time limit (errorlevel 3) or the inactivity
// timeout (4) has been reached.
void EndWhenTimeIsUp() {
  if (SecondsLeft() <= 0) DoorExit(3, false);
  if (kernel.inactivity_seconds != 0 && MonotonicSeconds() - kernel.last_key_seconds >= kernel.inactivity_seconds) {
    DoorExit(4, true);
  }
}

void CheckTimers() {
  EndWhenTimeIsUp();
  long now = MonotonicSeconds();
  long left = kernel.time_allowed_seconds - (now - kernel.start_seconds);
  WarnOfTimeLeft(left);
  if (kernel.inactivity_seconds == 0) return;
  long idle = now - kernel.last_key_seconds;
  long lead = InactivityWarningLead();
  if (!kernel.inactivity_warned && idle >= kernel.inactivity_seconds - lead) {
    kernel.inactivity_warned = true;
    char warning[kWarningWidth + 1];
    long seconds = kernel.inactivity_seconds - idle;
    std::snprintf(warning, sizeof warning, " Are you still there? Press a key, or the call ends in %ld second%s. ",
                  seconds, seconds == 1 ? "" : "s");
    WriteWarningRow(warning, kWarningAttribute);
  } else if (kernel.clear_warning_row) {
    kernel.clear_warning_row = false;
    WriteWarningRow("", kBlankAttribute);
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
// after; both sides type lines that both see, until the sysop ends it (F1
// again or Esc). Keys typed during the chat never reach the door.
void RunChat() {
  kernel.chatting = true;
  kernel.chat_ended = false;
  if (DoorControl.BeforeChatHook != nullptr) DoorControl.BeforeChatHook();
  DoorDisplayString("The sysop would like to chat with you. (The sysop ends the chat.)\r\n\r\n");
  while (!kernel.chat_ended) {
    while (KeyWaiting()) EchoChatKey(TakeKey());
    if (!kernel.chat_ended) WaitForInput(1000);
  }
  kernel.chatting = false;
  FlushInput();
  if (DoorControl.AfterChatHook != nullptr) DoorControl.AfterChatHook();
}

// Shows LocalScreen with the status line on the console, when there is one.
void RenderConsole() {
  if (Console* console = current_console.get()) {
    DrawStatusLine(LocalScreen(), kernel.status_page, SecondsLeft());
    console->Render(LocalScreen());
  }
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
  SetWriteDeadline(MonotonicMs() + 1000 * SecondsUntilATimerEnds());
  bool written = line->Write(static_cast<const uint8_t*>(bytes), length);
  SetWriteDeadline(-1);
  if (written) return;
  // A caller who stopped reading may have run out of time meanwhile: the
  // time limit and the inactivity timeout keep their errorlevels.
  if (PendingEndingSignal() == 0) EndWhenTimeIsUp();
  DoorExit(1, false);
}

bool IsStopKey(char key) {
  constexpr char kControlC = 3;
  constexpr char kControlK = 11;
  constexpr char kControlX = 24;
  return (key | 0x20) == 's' || key == kControlC || key == kControlK || key == kControlX;
}

void QueueKey(char key) {
  if ((key | 0x20) == 'p') kernel.pending_request = 'p';
  if (IsStopKey(key)) kernel.pending_request = 's';
  kernel.last_key_seconds = MonotonicSeconds();
  if (kernel.inactivity_warned) kernel.clear_warning_row = true;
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
  kernel.caller_keys.Reset();
  kernel.console_keys.Reset();
}

char PendingRequest() { return kernel.pending_request; }
void ClearPendingRequest() { kernel.pending_request = 0; }

void HandleConsoleKey(int key) {
  if (kernel.chatting && (key == kKeyF1 || key == kEscape)) {
    kernel.chat_ended = true;
    return;
  }
  switch (key) {
    case kKeyF1:
      // The chat starts once the console's keys are read: what the sysop
      // types behind F1 is the chat's first text, what was typed before is not.
      if (!kernel.chatting) {
        FlushInput();
        kernel.chat_requested = true;
      }
      return;
    case kKeyF1 + 1:
      DoorExit(2, true);
    case kKeyF1 + 2:
      DoorExit(5, false);
    case kKeyF1 + 4:
      AdjustTimeLeft(1);
      return;
    case kKeyF1 + 5:
      AdjustTimeLeft(-1);
      return;
    case kKeyF1 + 8:
      kernel.status_page = kernel.status_page == StatusPage::kCaller ? StatusPage::kSysopKeys : StatusPage::kCaller;
      return;
    default:
      // The sysop's typing counts as the caller's, as on a local keyboard.
      if (key > 0 && key < 256) QueueKey(static_cast<char>(key));
  }
}

void HandleConsoleBytes(const uint8_t* bytes, size_t count) {
  DecodeBytes(kernel.console_keys, bytes, count, HandleConsoleKey);
}

void WaitForInput(int timeout_ms) {
  timeout_ms = WaitUntilKeyDue(timeout_ms);
  Line* line = current_line.get();
  Console* console = current_console.get();
  if (line != nullptr && line->PollDescriptor() < 0) {
    // A line without a descriptor (a test's fake) waits inside its own Read.
    ServeLine(timeout_ms);
    DoorKernel();
    return;
  }
  // An ending signal wakes the wait through its descriptor, also when it
  // came just before the poll; EINTR is a signal too, served next.
  pollfd descriptors[3];
  nfds_t count = 0;
  if (EndingSignalDescriptor() >= 0) descriptors[count++] = {EndingSignalDescriptor(), POLLIN, 0};
  if (console != nullptr && console->PollDescriptor() >= 0) {
    descriptors[count++] = {console->PollDescriptor(), POLLIN, 0};
  }
  int rest_ms = line != nullptr ? NoiseRestMs(timeout_ms) : 0;
  if (rest_ms > 0 && poll(descriptors, count, rest_ms) != 0) {
    DoorKernel();
    return;
  }
  if (line != nullptr) descriptors[count++] = {line->PollDescriptor(), POLLIN, 0};
  poll(descriptors, count, timeout_ms - rest_ms);
  DoorKernel();
}

long SecondsLeft() { return kernel.time_allowed_seconds - (MonotonicSeconds() - kernel.start_seconds); }

void AdjustTimeLeft(int minutes) {
  kernel.time_allowed_seconds += 60L * minutes;
  DoorControl.TimeLeft = MinutesLeftNow();
  // A minute given back may bring a warning mark into view again.
  long left = SecondsLeft();
  while (kernel.time_warnings_given > 0 && left > kTimeWarningSeconds[kernel.time_warnings_given - 1]) {
    --kernel.time_warnings_given;
  }
}

long InactivityTimeoutSeconds() { return kernel.inactivity_seconds; }

void ResetKernelForTest() {
  kernel = KernelState();
  ClearEndingSignalForTest();
  current_line.reset();
  current_console.reset();
}

void StartKernelForTest() {
  kernel.started = true;
  StartTimers();
}

void SetMonotonicClockForTest(long seconds) { fixed_monotonic_seconds = seconds; }

}  // namespace toolkit

using namespace toolkit;

void DoorInit() {
  if (kernel.started) return;
  kernel.started = true;  // the start itself may draw (the local name window)
  // Before anything is drawn: a signal during the local name window ends
  // the door through DoorExit too.
  InstallEndingSignalHandlers();
  StartTimers();
  StartToolkit();
  StartTimers();
}

void DoorKernel() {
  EnsureStarted();
  if (kernel.exiting) return;
  if (PendingEndingSignal() != 0) DoorExit(1, false);
  ServeLine(0);
  if (Console* console = current_console.get()) console->ReadKeys();
  DeliverDueKeys();
  DropLostConsole();
  if (kernel.chat_requested) {
    kernel.chat_requested = false;
    RunChat();
  }
  RenderConsole();
  CheckTimers();
}

void DoorSleep(int milliseconds) {
  EnsureStarted();
  const long start = MonotonicMs();
  for (;;) {
    DoorKernel();
    long elapsed = MonotonicMs() - start;
    if (elapsed >= milliseconds) return;
    WaitForInput(static_cast<int>(milliseconds - elapsed));
  }
}

void DoorExit(int errorlevel, bool hang_up) {
  if (kernel.exiting) EndProcess(errorlevel);
  kernel.exiting = true;
  // The drop file gets the minutes left now, not those at the start.
  if (kernel.started) DoorControl.TimeLeft = MinutesLeftNow();
  FinishToolkit(errorlevel, hang_up);
  EndProcess(errorlevel);
}
