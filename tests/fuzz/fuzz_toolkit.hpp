// What the toolkit's fuzz drivers share: the toolkit started afresh for each
// input on a line that keeps what is sent and never brings a key, a
// DoorExit that stops the run (no input may end the door), and a scratch
// folder in memory for the files an input becomes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/toolkit/keeping_line.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"
#include "toolkit/startup/startup.hpp"
#include "toolkit/windows/windows.hpp"

namespace fuzz_toolkit {

// Stops the run: a broken invariant is the fault the fuzzer looks for.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

// Where each text of DoorControl lies, and its size with the terminator.
#define DINORO_TEXT_FIELD(field) \
  std::pair<size_t, size_t> { offsetof(DoorControlRecord, field), sizeof(DoorControlRecord::field) }
inline constexpr std::pair<size_t, size_t> kTextFields[] = {
    DINORO_TEXT_FIELD(ProgramName),    DINORO_TEXT_FIELD(ProgramVersion), DINORO_TEXT_FIELD(StatusLineNotice),
    DINORO_TEXT_FIELD(ConfigFileName), DINORO_TEXT_FIELD(DropFilePath),   DINORO_TEXT_FIELD(UserName),
    DINORO_TEXT_FIELD(UserLocation),   DINORO_TEXT_FIELD(BbsName),        DINORO_TEXT_FIELD(SysopName),
    DINORO_TEXT_FIELD(UserAlias),      DINORO_TEXT_FIELD(UserPassword),   DINORO_TEXT_FIELD(HomePhone),
    DINORO_TEXT_FIELD(DataPhone),      DINORO_TEXT_FIELD(LastCallDate),   DINORO_TEXT_FIELD(BirthDate),
    DINORO_TEXT_FIELD(ExpirationDate), DINORO_TEXT_FIELD(LoginTime),      DINORO_TEXT_FIELD(LastCallTime),
    DINORO_TEXT_FIELD(EventTime),      DINORO_TEXT_FIELD(UserComment),    DINORO_TEXT_FIELD(CallSign),
};
#undef DINORO_TEXT_FIELD

// Every text of the settings ends inside its field.
inline void RequireTextsTerminated(const DoorControlRecord& settings) {
  const auto* bytes = reinterpret_cast<const char*>(&settings);
  for (const auto& [offset, size] : kTextFields) {
    Require(strnlen(bytes + offset, size) < size, "every text of the settings ends inside its field");
  }
}

using test_support::KeepingLine;

[[noreturn]] inline void StopOnExit(int errorlevel) {
  std::fprintf(stderr, "fuzz input ended the door with errorlevel %d\n", errorlevel);
  std::abort();
}

// The toolkit afresh: settings cleared, LocalScreen blank, no window open, an
// ANSI caller on a KeepingLine appending to *sent (null: a local session).
inline void StartToolkit(std::string* sent) {
  toolkit::ResetSession();
  std::memset(&DoorControl, 0, sizeof DoorControl);
  LastError = 0;
  DoorControl.TimeLeft = 60;
  DoorControl.ScreenLength = 23;
  DoorControl.NodeNumber = 1;
  DoorControl.AnsiMode = true;
  DoorControl.LocalMode = sent == nullptr;
  DoorControl.SerialBps = sent == nullptr ? 0 : 38400;
  toolkit::SetProcessEndForTest(StopOnExit);
  if (sent != nullptr) toolkit::SetCurrentLine(std::make_unique<KeepingLine>(sent));
  toolkit::StartKernelForTest();
}

// A character of a door's text: the door's texts hold no terminal sequences
// of their own (their lead bytes, escape and AVATAR's ^V and ^Y, become a
// period), since those would run into what the toolkit sends next, which
// LocalScreen takes whole.
inline char TextCharacter(char character) {
  return character == '\x1b' || character == '\x16' || character == '\x19' ? '.' : character;
}

// The caller's screen: a terminal shown what was sent, fed as more is sent.
struct CallerView {
  toolkit::ScreenModel screen;
  toolkit::TerminalInterpreter terminal{screen};
  size_t fed = 0;

  // Shows the terminal what was sent since it last looked.
  void CatchUp(const std::string& sent) {
    terminal.Feed(reinterpret_cast<const uint8_t*>(sent.data()) + fed, sent.size() - fed);
    fed = sent.size();
  }
};

// Whether two cells look the same on a screen: the same character and
// attribute, or both blank (a space or a zero) on the same background.
inline bool LookTheSame(toolkit::Cell a, toolkit::Cell b) {
  const auto blank = [](toolkit::Cell cell) { return cell.character == ' ' || cell.character == 0; };
  if (blank(a) && blank(b)) return ((a.attribute ^ b.attribute) & 0x70) == 0;
  return a == b;
}

// The caller sees in the text window what LocalScreen holds, its cursor where the local one is.
inline void RequireCallerSeesLocalScreen(CallerView& view, const std::string& sent) {
  view.CatchUp(sent);
  const toolkit::ScreenModel& caller = view.screen;
  const toolkit::ScreenModel& local = toolkit::LocalScreen();
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      if (LookTheSame(caller.At(row, column), local.At(row, column))) continue;
      std::fprintf(stderr, "row %d differs\n caller: %s local:  %s", row, caller.TextDump(row, row).c_str(),
                   local.TextDump(row, row).c_str());
      Require(false, "the caller sees what the local screen holds");
    }
  }
  Require(caller.CursorRow() == local.CursorRow() && caller.CursorColumn() == local.CursorColumn(),
          "the caller's cursor stands where the local one does");
}

// A folder of this process's own, removed with everything in it when the
// process ends.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(base) + "/dinoro-fuzz-" + std::to_string(getpid());
    mkdir(path.c_str(), 0700);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The scratch folder in memory (so that flushes to the disk cost nothing),
// emptied: where an input's files are written.
inline std::string EmptyScratchFolder() {
  static const ScratchFolder folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) std::filesystem::remove_all(entry.path());
  return folder.path;
}

// Writes the bytes as a file.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "the scratch file opens");
  Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "the scratch file is written");
  std::fclose(file);
}

}  // namespace fuzz_toolkit
