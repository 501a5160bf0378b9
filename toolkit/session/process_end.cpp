// The process ending, replaceable by tests.
#include "toolkit/session/process_end.hpp"

#include <cstdio>
#include <cstdlib>

#include "toolkit/door_toolkit.hpp"
#include "toolkit/session/session.hpp"

namespace toolkit {

// Ends the process by one path: the logged ending writes its line, then calls the unlogged one.
void EndProcess(int exit_code) {
  DoorLog("exit errorlevel %d", exit_code);
  EndProcessUnlogged(exit_code);
}

void EndProcessUnlogged(int exit_code) {
  std::fflush(nullptr);
  // The streams are flushed before this because an ending that throws never reaches the exit.
  if (session.process_end != nullptr) session.process_end(exit_code);
  std::exit(exit_code);
}

void SetProcessEndForTest(ProcessEnd end) { session.process_end = end; }

}  // namespace toolkit
