// The toolkit's session: everything the toolkit keeps from one call to the
// next, in one object, put back to its start by one call. The kernel's state,
// the caller's line and the sysop's console, LocalScreen and its interpreter,
// the windows open, the drop file read, the clock and the process's ending
// all live here; the specified globals (DoorControl, LastError,
// CurrentAttribute) stay where a door sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "toolkit/console/console.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/screen/screen_model.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"
#include "toolkit/session/process_end.hpp"

struct PopupWindow;

namespace toolkit {

struct WriteWatch;

// The most windows open at once that a reset frees.
constexpr size_t kOpenWindowSlots = 16;

struct Session {
  KernelState kernel;
  std::unique_ptr<Line> line;        // the caller's line; none in local mode
  std::unique_ptr<Console> console;  // the sysop's console; none when detached
  ScreenModel local_screen;
  TerminalInterpreter local_interpreter{local_screen};
  // The windows open now: a session ended in the middle of a dialog (a test)
  // frees them at its reset; a door's own session ends with the process.
  std::array<PopupWindow*, kOpenWindowSlots> open_windows{};
  DropFileState drop_file{};
  long write_deadline_ms = -1;              // when a write to the caller gives up (monotonic); -1 none
  const WriteWatch* write_watch = nullptr;  // what a write to the caller watches while the line is full
  std::string refused_drop_path;            // a -D path too long for its field, named in the log
  ProcessEnd process_end = nullptr;         // an ending a test installed
  FILE* command_line_output = nullptr;      // where the command line's help goes; null stdout
  std::string sysop_notes;                  // told again on standard error at the end (TellSysop)
};

// The one session of the process.
extern Session session;

// Puts the whole session back to its state before DoorInit: the windows left
// open are freed, the line and the console closed, LocalScreen cleared
// (CurrentAttribute with it), the drop file forgotten, an ending signal that
// came forgotten. A clock a test set stays as it was set.
void ResetSession();

}  // namespace toolkit
