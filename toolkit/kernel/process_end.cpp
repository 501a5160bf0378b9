// The process ending, replaceable by tests.
#include "toolkit/kernel/process_end.hpp"

#include <cstdio>
#include <cstdlib>

#include "toolkit/door_toolkit.hpp"

namespace toolkit {
namespace {

// Logs the exit code, flushes the C streams, then lets an installed hook run before the process
// ends.
ProcessEnd installed_end = nullptr;

}  // namespace

void EndProcess(int exit_code) {
  DoorLog("exit errorlevel %d", exit_code);
  std::fflush(nullptr);
  // A hook that returns falls through to std::exit, so callers never resume.
  if (installed_end != nullptr) installed_end(exit_code);
  std::exit(exit_code);
}

void SetProcessEndForTest(ProcessEnd end) { installed_end = end; }

}  // namespace toolkit
