// Start-up settings: what DoorInit takes into DoorControl before it opens the
// line: node number, defaults, the local start or the drop file, the command
// line's speed and port over the drop file's, and the maximum time. Touches
// DoorControl, the drop-file state, the environment and standard output.
#include "toolkit/startup/startup_settings.hpp"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/field_values.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_text.hpp"
#include "toolkit/line/caller_terminal.hpp"

namespace toolkit {
namespace {

constexpr int16_t kLongestMaxTime = 1440;
constexpr uint8_t kBothSerialOptions = 3;

// The node number: TASK when set, else the command line's, 0 counting as 1.
void TakeNodeNumber() {
  const char* task = std::getenv("TASK");
  if (task != nullptr) {
    TakeNumber(&DoorControl.NodeNumber, task);
  } else if (DoorControl.NodeNumber == 0) {
    DoorControl.NodeNumber = 1;
  }
}

// The caller's terminal from DINORO_TERMINAL, unless the command line named
// it; a value of no meaning leaves code page 437.
void TakeCallerTerminal() {
  const char* value = std::getenv("DINORO_TERMINAL");
  if (DoorControl.CallerTerminalGiven || value == nullptr) return;
  CallerTerminal terminal = CallerTerminal::kCp437;
  if (ParseCallerTerminal(value, &terminal)) DoorControl.CallerTerminal = static_cast<uint8_t>(terminal);
}

// Transfers escaping every control character from DINORO_ESCAPECTRL: 1, YES
// or ON (any case) turn it on; anything else leaves it as the command line
// set it (-ESCAPECTRL), off by default.
void TakeEscapeControl() {
  const char* value = std::getenv("DINORO_ESCAPECTRL");
  if (value == nullptr) return;
  for (const char* on : {"1", "YES", "ON"}) {
    if (strcasecmp(value, on) == 0) DoorControl.EscapeControl = true;
  }
}

// The defaults that hold until a drop file says otherwise.
void TakeDefaults() {
  DoorControl.AvatarMode = false;
  DoorControl.RipMode = false;
  DoorControl.ScreenLength = 23;
  DoorControl.PagePausing = true;
}

// Local start: no drop file, no serial line, the location from the system name.
void TakeLocalStart() {
  ResetDropFile();
  DoorControl.SerialBps = 0;
  if (DoorControl.BbsName[0] != '\0') {
    CopyCut(DoorControl.UserLocation, sizeof DoorControl.UserLocation - 1, DoorControl.BbsName);
  } else {
    CopyCut(DoorControl.UserLocation, sizeof DoorControl.UserLocation - 1, "Unknown Location");
  }
}

// The sysop name default, the speed as read, and the command line's speed and
// port over the drop file's (a file speed of 0 stays local; port 0 cannot override).
void TakeCommandLineOverDropFile(uint32_t command_line_bps, int16_t command_line_port) {
  if (DoorControl.SysopName[0] == '\0') CopyCut(DoorControl.SysopName, sizeof DoorControl.SysopName - 1, "Sysop");
  DropFile().speed_as_read = DoorControl.SerialBps;
  if ((DoorControl.CommandLineSerial & 1) != 0 && DoorControl.SerialBps != 0) {
    DoorControl.SerialBps = command_line_bps;
  }
  if ((DoorControl.CommandLineSerial & 2) != 0 && DoorControl.SerialBps != 0 && command_line_port != 0) {
    DoorControl.SerialPort = command_line_port;
  }
}

// Holds back the minutes beyond the maximum time, and remembers the minutes
// and the time at start for the write-back.
void TakeMaximumTime() {
  DropFileState& state = DropFile();
  state.minutes_left_at_start = DoorControl.TimeLeft;
  state.held_back_minutes = 0;
  if (DoorControl.MaxTime >= 1 && DoorControl.MaxTime <= kLongestMaxTime &&
      DoorControl.TimeLeft > DoorControl.MaxTime) {
    state.held_back_minutes = static_cast<int16_t>(DoorControl.TimeLeft - DoorControl.MaxTime);
    DoorControl.TimeLeft = DoorControl.MaxTime;
  }
  state.start_time = platform::Now();
}

}  // namespace

StartupOutcome TakeStartupSettings() {
  TakeNodeNumber();
  TakeCallerTerminal();
  TakeEscapeControl();
  TakeDefaults();
  const uint32_t command_line_bps = DoorControl.SerialBps;
  const int16_t command_line_port = DoorControl.SerialPort;
  // A -D path too long for its field is never read (nor cut); with the port
  // and the speed both on the command line the door starts as without a
  // drop file.
  const bool serial_given = (DoorControl.CommandLineSerial & kBothSerialOptions) == kBothSerialOptions;
  if (DoorControl.LocalMode) {
    TakeLocalStart();
  } else if (DoorControl.DropFilePathTooLong) {
    if (!serial_given) return StartupOutcome::kDropFilePathTooLong;
  } else if (!ReadDropFile() && !serial_given) {
    return StartupOutcome::kDropFileNotRead;
  }
  TakeCommandLineOverDropFile(command_line_bps, command_line_port);
  TakeMaximumTime();
  if (DoorControl.LocalMode && DoorControl.UserName[0] == '\0') return StartupOutcome::kLocalNeedsName;
  return StartupOutcome::kReady;
}

void FinishLocalName(const char* typed) {
  const char* name = typed == nullptr || IsBlank(typed) ? DoorControl.SysopName : typed;
  CopyCut(DoorControl.UserName, sizeof DoorControl.UserName - 1, name);
  CopyCut(DoorControl.UserAlias, sizeof DoorControl.UserAlias - 1, DoorControl.UserName);
}

void PrintFatalStartupMessage(const char* message, FILE* output) {
  const char* program = DoorControl.ProgramName[0] != '\0' ? DoorControl.ProgramName : "Door";
  std::fprintf(output, "%s: %s\n", program, message);
  if (DoorControl.CommandLineSeen) {
    std::fputs("Use the -HELP command line option for help, or -LOCAL for local mode.\n", output);
  }
  std::fflush(output);
}

}  // namespace toolkit
