// The key operations: one key, or the wait for a key out of a set.
#include <cctype>
#include <cstring>

#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"

namespace {

// How long one wait blocks before the kernel runs again (timers, signals).
constexpr int kKeyWaitSliceMs = 1000;

}  // namespace

char DoorGetKey(bool wait) {
  toolkit::EnsureStarted();
  for (;;) {
    DoorKernel();
    if (toolkit::KeyWaiting()) return toolkit::TakeKey();
    if (!wait) return 0;
    toolkit::WaitForInput(kKeyWaitSliceMs);
  }
}

char DoorGetAnswer(const char* key_set) {
  toolkit::EnsureStarted();
  if (key_set == nullptr || *key_set == '\0') {
    LastError = kErrorInvalidParameter;
    return 0;
  }
  for (;;) {
    char key = DoorGetKey(true);
    for (const char* member = key_set; *member != '\0'; ++member) {
      if (std::toupper(static_cast<unsigned char>(key)) == std::toupper(static_cast<unsigned char>(*member))) {
        return *member;
      }
    }
  }
}
