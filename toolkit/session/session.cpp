// The toolkit's one session and its reset.
#include "toolkit/session/session.hpp"

#include "toolkit/door_toolkit.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/windows/windows.hpp"

namespace toolkit {

// Holds the process's one session, lends out its line and console as pointers it still owns, and
// resets its parts one by one in place.
Session session;

Line* CurrentLine() { return session.line.get(); }
// The line held before is destroyed here, so pointers taken earlier from CurrentLine dangle.
void SetCurrentLine(std::unique_ptr<Line> line) { session.line = std::move(line); }
Console* CurrentConsole() { return session.console.get(); }
void SetCurrentConsole(std::unique_ptr<Console> console) { session.console = std::move(console); }

void ResetSession() {
  // Taken by reference so the null lands in the slot itself, and a second reset frees nothing
  // twice.
  for (PopupWindow*& window : session.open_windows) {
    delete window;
    window = nullptr;
  }
  session.kernel = KernelState();
  ForgetEndingSignal();
  session.line.reset();
  session.console.reset();
  session.local_screen = ScreenModel();
  session.local_interpreter.Reset();
  CurrentAttribute = -1;
  ResetDropFile();
  session.write_deadline_ms = -1;
  session.write_watch = nullptr;
  session.refused_drop_path.clear();
  session.process_end = nullptr;
  session.command_line_output = nullptr;
  session.sysop_notes.clear();
}

}  // namespace toolkit
