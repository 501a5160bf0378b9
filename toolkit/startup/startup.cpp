// DoorInit's and DoorExit's work around the kernel: the settings taken into
// effect, the line and console opened, and at the end the exit hook, the
// drop-file write-back and the terminals put back.
#include "toolkit/startup/startup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/console/console.hpp"
#include "toolkit/console/terminal_console.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_directory.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_door32.hpp"
#include "toolkit/drop_files/drop_file_write.hpp"
#include "toolkit/line/caller_terminal_line.hpp"
#include "toolkit/line/descriptor_line.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/line/serial_line.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/log/sysop_log.hpp"
#include "toolkit/startup/command_line.hpp"
#include "toolkit/startup/local_name_window.hpp"
#include "toolkit/startup/startup_settings.hpp"

namespace toolkit {
namespace {

constexpr int kDrainOnHangUpMs = 10000;

std::string sysop_notes;  // told again on standard error at the end (TellSysop)
// The errorlevel of a carrier loss, also given when the caller's line cannot be opened.
constexpr int kNoLineErrorlevel = 1;
// The errorlevel when the door directory named for the door cannot be entered.
constexpr int kNoDoorDirectoryErrorlevel = 1;

bool DescriptorIsOpen(int descriptor) { return descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1; }

// A descriptor named by -HANDLE or DOOR32.SYS that is open wins over what
// the drop file's comm type says; one that is not open is passed over.
bool HandedOverDescriptorOpen() { return DoorControl.SerialHandleGiven && DescriptorIsOpen(DoorControl.SerialHandle); }

// True when both descriptors lead to the same file (one terminal for both).
bool SameFile(int first, int second) {
  struct stat a {};
  struct stat b {};
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Ends the door when the serial device the environment names for the port
// cannot be opened: the caller is on that device, so no other line will do.
// The sysop reads why on standard error and where the fatal start-up
// messages go (once when both are one terminal); the BBS gets errorlevel 1,
// as for a caller it cannot reach.
[[noreturn]] void EndOnSerialDeviceFailure(const char* device, const std::string& failure) {
  const std::string message = std::string("Unable to open serial device ") + device + " for COM" +
                              std::to_string(DoorControl.SerialPort + 1) + ": " + failure + ".";
  DoorLog("problem: %s", message.c_str());
  PrintFatalStartupMessage(message.c_str());
  if (!SameFile(STDOUT_FILENO, STDERR_FILENO)) PrintFatalStartupMessage(message.c_str(), stderr);
  EndProcess(kNoLineErrorlevel);
}

// What the door chose for the caller's terminal at start: its characters,
// its clear, and whether a probe told (for the log).
struct TerminalChoice {
  bool utf8 = false;
  bool ansi_clear = false;  // the form feed goes out as the ANSI clear
  enum class Probe : uint8_t { kNotAsked, kAnswered, kUnanswered } probe = Probe::kNotAsked;
};

// The caller's terminal as named, or, for detect, as the probe tells (asked
// only of a terminal that takes ANSI). A UTF-8 terminal is cleared with the
// ANSI clear; a code page 437 one with a form feed unless the probe saw it
// take a form feed as a line feed. A line the probe saw turn LF into CR LF
// has transfers escape every control character.
TerminalChoice ChooseCallerTerminal(Line& line) {
  TerminalChoice choice;
  switch (static_cast<CallerTerminal>(DoorControl.CallerTerminal)) {
    case CallerTerminal::kUtf8: choice.utf8 = true; break;
    case CallerTerminal::kDetect: {
      if (!DoorControl.AnsiMode && !DoorControl.AvatarMode) break;
      const ProbeAnswer answer = ProbeTerminal(line);
      choice.probe = answer.answered ? TerminalChoice::Probe::kAnswered : TerminalChoice::Probe::kUnanswered;
      choice.utf8 = answer.utf8;
      choice.ansi_clear = !answer.form_feed_homes;
      if (answer.line_feed_returns) DoorControl.EscapeControl = true;
      break;
    }
    case CallerTerminal::kCp437: break;
  }
  if (choice.utf8) choice.ansi_clear = true;
  return choice;
}

// Puts the caller's line in place, behind the translation its terminal
// needs. A UTF-8 terminal knows no AVATAR: the session goes on in ANSI.
TerminalChoice UseCallerLine(std::unique_ptr<Line> line) {
  const TerminalChoice choice = ChooseCallerTerminal(*line);
  if (choice.utf8) {
    line = std::make_unique<CallerTerminalLine>(std::move(line), CallerOutput::Characters::kUtf8);
    if (DoorControl.AvatarMode) {
      DoorControl.AvatarMode = false;
      DoorControl.AnsiMode = true;
    }
  } else if (choice.ansi_clear) {
    line = std::make_unique<CallerTerminalLine>(std::move(line), CallerOutput::Characters::kCp437);
  }
  SetCurrentLine(std::move(line));
  return choice;
}

// Opens the caller's line, in this order of choice: a descriptor the host
// handed over, a serial device the environment maps the port to (one that
// cannot be opened ends the door), the standard handles. A DOOR32.SYS of
// comm type 0 names a descriptor only for a session on it: without an open
// one the session is local. Returns true when the line is the standard
// handles (the door then has no console of its own); what was chosen for
// the caller's terminal goes to choice.
bool OpenLine(TerminalChoice* choice) {
  const bool descriptor_open = HandedOverDescriptorOpen();
  if (Door32LineChoice() == Door32Line::kDescriptorElseLocal && !descriptor_open) DoorControl.SerialBps = 0;
  if (DoorControl.SerialBps == 0) return false;
  if (descriptor_open) {
    int handle = DoorControl.SerialHandle;
    *choice = UseCallerLine(OpenDescriptorLine(handle, handle, DoorControl.TelnetHandling));
    return handle <= STDERR_FILENO;
  }
  if (const char* device = SerialDeviceForPort(DoorControl.SerialPort)) {
    std::string failure;
    auto line = OpenSerialLine(device, DoorControl.SerialBps, &failure);
    if (line == nullptr) EndOnSerialDeviceFailure(device, failure);
    *choice = UseCallerLine(std::move(line));
    return false;
  }
  *choice = UseCallerLine(OpenDescriptorLine(STDIN_FILENO, STDOUT_FILENO, false));
  return true;
}

// What the caller's line is, for the log: local, the standard handles, a
// handed-over descriptor (with telnet work or not) or a serial device.
std::string LineKindText() {
  if (DoorControl.SerialBps == 0) return "local";
  if (HandedOverDescriptorOpen()) {
    return "descriptor " + std::to_string(DoorControl.SerialHandle) + (DoorControl.TelnetHandling ? " telnet" : "");
  }
  if (const char* device = SerialDeviceForPort(DoorControl.SerialPort)) return std::string("serial ") + device;
  return "standard handles";
}

// What was chosen for the caller's terminal, for the log: its characters
// (and whether the probe told), the clear, and the transfers' escaping.
std::string TerminalText(const TerminalChoice& choice) {
  std::string text = choice.utf8 ? "UTF-8" : "CP437";
  if (choice.probe == TerminalChoice::Probe::kAnswered) text += " detected";
  if (choice.probe == TerminalChoice::Probe::kUnanswered) text += " undetected";
  text += choice.ansi_clear ? " clear ANSI" : " clear form-feed";
  text += DoorControl.EscapeControl ? " escape-control on" : " escape-control off";
  return text;
}

// The start line of the log: node (on every line), caller, line kind, the
// caller's terminal, drop file.
void LogStart(const TerminalChoice& choice) {
  const std::string& drop_file = DropFile().path;
  DoorLog("start caller \"%s\" line %s terminal %s drop file %s", DoorControl.UserName, LineKindText().c_str(),
          TerminalText(choice).c_str(), drop_file.empty() ? "none" : drop_file.c_str());
}

// The log line of a drop file that was not read: where it was looked for.
void LogDropFileNotRead(const char* message) {
  const std::string place = FromStartDirectory(DoorControl.DropFilePath);
  DoorLog("problem: %s Looked in: %s", message, !place.empty() ? place.c_str() : "the current directory");
}

}  // namespace

void StartToolkit() {
  std::string failure;
  const bool in_door_directory = EnterDoorDirectory(&failure);
  // Chosen here, in the door's directory: later the door works inside its work directory.
  ChooseSysopLogPlace(std::getenv(kSysopLogSetting));
  if (!in_door_directory) {
    DoorLog("problem: %s", failure.c_str());
    PrintFatalStartupMessage(failure.c_str(), stderr);
    EndProcess(kNoDoorDirectoryErrorlevel);
  }
  StartupOutcome outcome = TakeStartupSettings();
  if (outcome == StartupOutcome::kDropFileNotRead || outcome == StartupOutcome::kDropFilePathTooLong) {
    const char* message =
        outcome == StartupOutcome::kDropFileNotRead ? kDropFileNotReadMessage : kDropFilePathTooLongMessage;
    LogDropFileNotRead(message);
    PrintFatalStartupMessage(message);
    EndProcess(0);
  }
  if (DoorControl.DropFilePathTooLong && !DoorControl.LocalMode) {
    DoorLog("problem: %s Started without it: %s", kDropFilePathTooLongMessage, RefusedDropPath().c_str());
  }
  TerminalChoice terminal;
  bool line_on_standard_handles = OpenLine(&terminal);
  if (!line_on_standard_handles && !DoorControl.SilentMode) {
    SetCurrentConsole(OpenTerminalConsole(STDIN_FILENO, STDOUT_FILENO));
  }
  if (outcome == StartupOutcome::kLocalNeedsName) {
    // Without a console there is nobody to ask: the offered name stands.
    if (CurrentConsole() != nullptr) {
      AskLocalName();
    } else {
      FinishLocalName(DoorControl.SysopName);
    }
  }
  LogStart(terminal);
}

void FinishToolkit(int /*errorlevel*/, bool hang_up) {
  RestoreHeldBackSettings();
  if (DoorControl.BeforeExitHook != nullptr) DoorControl.BeforeExitHook();
  if (WriteBackDropFile() == WriteBackResult::kFailed) {
    DoorLog("problem: drop file %s not written back", DropFile().path.c_str());
  }
  // The sysop gets the terminal back first: a hang-up may take seconds.
  if (Console* console = CurrentConsole()) console->Restore();
  if (Line* line = CurrentLine()) {
    if (hang_up) {
      // Whatever the door sent last reaches the caller before the line goes.
      line->Drain(kDrainOnHangUpMs);
      line->HangUp();
    }
    line->Restore();
  }
  if (!sysop_notes.empty()) {
    std::fputs(sysop_notes.c_str(), stderr);
    std::fflush(stderr);
  }
}

void TellSysop(const std::string& line) {
  const std::string text = line + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  sysop_notes += text;
}

void ResetStartup() { sysop_notes.clear(); }

}  // namespace toolkit
