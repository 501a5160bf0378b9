// The door's assertion message and stop: on the standard error stream and in the sysop's log.
#include "door_core/door_assert.hpp"

#include <cstdio>
#include <cstdlib>

#include "toolkit/door_toolkit.hpp"

namespace door {

// The module the message names: the door's own program.
constexpr const char* kModuleName = "dnrdoor1";

[[noreturn]] void AssertionFailed(const char* expression, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, kModuleName, line);
  std::fflush(stderr);
  DoorLog("problem: assertion failed: %s, line %d", expression, line);
  std::abort();
}

}  // namespace door
