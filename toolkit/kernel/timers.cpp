// The timers: the caller's time limit and the inactivity timeout, with
// their warnings on the caller's warning row.
#include "toolkit/kernel/kernel.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace toolkit {
namespace {

constexpr long kLongestInactivitySeconds = 86400;
constexpr long kInactivityWarningSeconds = 60;
constexpr std::array<long, 3> kTimeWarningSeconds = {300, 120, 60};
// The caller's row for warnings: below the door's screens (rows 1 to 23).
constexpr int kWarningRow = 24;
constexpr size_t kWarningWidth = 79;         // short of column 80, so no terminal wraps or scrolls
constexpr uint8_t kWarningAttribute = 0x4F;  // bright white on red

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

// Writes text on the caller's warning row, padded with blanks to the row's
// width in the attribute given, and puts the cursor and the colour back;
// sends it at once.
// A caller without ANSI or AVATAR gets the text on lines of its own.
void WriteWarningRow(const char* text, uint8_t attribute) {
  if (CurrentLine() == nullptr) return;  // locally the status line shows the time
  char row_text[kWarningWidth + 1];
  std::snprintf(row_text, sizeof row_text, "%-*.*s", static_cast<int>(kWarningWidth), static_cast<int>(kWarningWidth),
                text);
  if (CurrentCallerMode() == CallerMode::kPlain) {
    if (*text == '\0') return;
    SendToCaller("\r\n", 2);
    SendToCaller(text, std::strlen(text));
    SendToCaller("\r\n", 2);
    FlushCallerOutput();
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
  FlushCallerOutput();  // a warning never waits in the buffer while the door waits
}

// The 5, 2 and 1 minute warnings, each once, as the time left passes them;
// a session that starts below a mark hears the minutes it has.
void WarnOfTimeLeft(long left) {
  if (kernel_state.time_warnings_given >= kTimeWarningSeconds.size() ||
      left > kTimeWarningSeconds[kernel_state.time_warnings_given]) {
    return;
  }
  while (kernel_state.time_warnings_given < kTimeWarningSeconds.size() &&
         left <= kTimeWarningSeconds[kernel_state.time_warnings_given]) {
    ++kernel_state.time_warnings_given;
  }
  char warning[kWarningWidth + 1];
  long minutes = (left + 59) / 60;
  std::snprintf(warning, sizeof warning, " Warning: %ld minute%s left in this session. ", minutes,
                minutes == 1 ? "" : "s");
  WriteWarningRow(warning, kWarningAttribute);
}

// The seconds of warning before the inactivity timeout: a minute, or half
// the timeout when it is shorter than two minutes.
long InactivityWarningLead() { return std::min(kInactivityWarningSeconds, kernel_state.inactivity_seconds / 2); }

}  // namespace

// The caller's time and the inactivity clock start when the settings are known.
void StartTimers() {
  kernel_state.start_seconds = platform::TimerSeconds();
  kernel_state.last_key_seconds = kernel_state.start_seconds;
  kernel_state.time_allowed_seconds = 60L * DoorControl.TimeLeft;
  kernel_state.inactivity_seconds = InactivitySetting();
  kernel_state.time_warnings_given = 0;
  kernel_state.inactivity_warned = false;
}

void RestartInactivityClock() { kernel_state.last_key_seconds = platform::TimerSeconds(); }

// Whole minutes left for the drop file: the minutes allowed less the whole
// minutes used, as the write-back counts them; never below 0.
int16_t MinutesLeftNow() {
  long used_minutes = (platform::TimerSeconds() - kernel_state.start_seconds) / 60;
  long minutes = kernel_state.time_allowed_seconds / 60 - used_minutes;
  return static_cast<int16_t>(std::clamp(minutes, 0L, 32767L));
}

// Seconds until the time limit or the inactivity timeout ends the door,
// whichever comes first.
long SecondsUntilATimerEnds() {
  if (kernel_state.inactivity_seconds == 0) return SecondsLeft();
  return std::min(SecondsLeft(),
                  kernel_state.inactivity_seconds - (platform::TimerSeconds() - kernel_state.last_key_seconds));
}

// Ends the door when the time limit (errorlevel 3) or the inactivity
// timeout (4) has been reached.
void EndWhenTimeIsUp() {
  if (SecondsLeft() <= 0) EndDoor(3, false);
  if (kernel_state.inactivity_seconds != 0 &&
      platform::TimerSeconds() - kernel_state.last_key_seconds >= kernel_state.inactivity_seconds) {
    EndDoor(4, true);
  }
}

void CheckTimers() {
  EndWhenTimeIsUp();
  long now = platform::TimerSeconds();
  long left = kernel_state.time_allowed_seconds - (now - kernel_state.start_seconds);
  WarnOfTimeLeft(left);
  if (kernel_state.inactivity_seconds == 0) return;
  long idle = now - kernel_state.last_key_seconds;
  long lead = InactivityWarningLead();
  if (!kernel_state.inactivity_warned && idle >= kernel_state.inactivity_seconds - lead) {
    kernel_state.inactivity_warned = true;
    char warning[kWarningWidth + 1];
    long seconds = kernel_state.inactivity_seconds - idle;
    std::snprintf(warning, sizeof warning, " Are you still there? Press a key, or the call ends in %ld second%s. ",
                  seconds, seconds == 1 ? "" : "s");
    WriteWarningRow(warning, kWarningAttribute);
  } else if (kernel_state.clear_warning_row) {
    kernel_state.clear_warning_row = false;
    WriteWarningRow("", kBlankAttribute);
  }
}

long SecondsLeft() {
  return kernel_state.time_allowed_seconds - (platform::TimerSeconds() - kernel_state.start_seconds);
}

void AdjustTimeLeft(int minutes) {
  kernel_state.time_allowed_seconds += 60L * minutes;
  DoorControl.TimeLeft = MinutesLeftNow();
  // A minute given back may bring a warning mark into view again.
  long left = SecondsLeft();
  while (kernel_state.time_warnings_given > 0 && left > kTimeWarningSeconds[kernel_state.time_warnings_given - 1]) {
    --kernel_state.time_warnings_given;
  }
}

long InactivityTimeoutSeconds() { return kernel_state.inactivity_seconds; }

}  // namespace toolkit
