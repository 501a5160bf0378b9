// The door's run: started, ending, and the start on demand.
#include "toolkit/control/door_run.hpp"

#include <array>
#include <cstdio>

namespace toolkit {
namespace {

DoorStart installed_start = nullptr;
bool started = false;
bool ending = false;
std::array<char, 32> ending_reason{};

}  // namespace

void SetDoorStart(DoorStart start) { installed_start = start; }

void EnsureStarted() {
  // The flag is not set here: the installed start must call MarkDoorStarted before it draws, or
  // the drawing would come back here and run the start again.
  if (!started && installed_start != nullptr) installed_start();
}

bool DoorStarted() { return started; }
void MarkDoorStarted() { started = true; }

bool DoorEnding() { return ending; }

void MarkDoorEnding(const char* reason) {
  ending = true;
  // Copies the reason, cut to 31 characters and terminated; a later call overwrites it.
  std::snprintf(ending_reason.data(), ending_reason.size(), "%s", reason);
}

void ResetDoorRun() {
  started = false;
  ending = false;
  ending_reason = {};
}

}  // namespace toolkit

const char* DoorEndingReason() { return toolkit::DoorEnding() ? toolkit::ending_reason.data() : nullptr; }
