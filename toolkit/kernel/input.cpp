// The key operations: one key, or the wait for a key out of a set.
#include <cctype>
#include <cstring>

#include "platform/dos_names.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"

namespace {

// How long one wait blocks before the kernel runs again (timers, signals).
constexpr int kKeyWaitSliceMs = 1000;

}  // namespace

namespace {

// The next key from the queue, waiting for one when asked: typed keys as
// 0-255, cursor keys as their codes (or skipped unless taken). 0 for none.
// The kernel serves the line once before the queue is looked at, and each
// wait ends with a pass of its own.
int NextKey(bool wait, bool cursor_keys) {
  toolkit::EnsureStarted();
  DoorKernel();
  for (;;) {
    while (toolkit::KeyWaiting()) {
      const int key = toolkit::TakeAnyKey();
      if (cursor_keys || !toolkit::IsCursorKey(key)) return key;
    }
    if (!wait) return 0;
    toolkit::WaitForInput(kKeyWaitSliceMs);
  }
}

}  // namespace

char DoorGetKey(bool wait) { return static_cast<char>(NextKey(wait, false)); }

int DoorGetCursorOrKey(bool wait) { return NextKey(wait, true); }

char DoorGetAnswer(const char* key_set) {
  toolkit::EnsureStarted();
  if (key_set == nullptr || *key_set == '\0') {
    LastError = kErrorInvalidParameter;
    return 0;
  }
  for (;;) {
    char key = DoorGetKey(true);
    for (const char* member = key_set; *member != '\0'; ++member) {
      if (platform::RaiseCase(key) == platform::RaiseCase(*member)) {
        return *member;
      }
    }
  }
}
