// The process ending, replaceable by tests, and the door's way out.
#include "toolkit/log/process_end.hpp"

#include <cstdio>
#include <cstdlib>

#include "toolkit/log/sysop_log.hpp"

namespace toolkit {
namespace {

ProcessEnd test_end = nullptr;  // an ending a test installed
DoorEnd door_end = nullptr;

}  // namespace

void EndProcess(int exit_code) {
  DoorLog("exit errorlevel %d", exit_code);
  EndProcessUnlogged(exit_code);
}

void EndProcessUnlogged(int exit_code) {
  std::fflush(nullptr);
  if (test_end != nullptr) test_end(exit_code);
  std::exit(exit_code);
}

void SetProcessEndForTest(ProcessEnd end) { test_end = end; }

void SetDoorEnd(DoorEnd end) { door_end = end; }

void EndDoor(int errorlevel, bool hang_up) {
  if (door_end != nullptr) door_end(errorlevel, hang_up);
  EndProcess(errorlevel);  // the way out ends the process itself; this is for a part used alone
}

}  // namespace toolkit
