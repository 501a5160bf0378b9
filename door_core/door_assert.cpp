// The door's assertion message and stop. Writes to the standard error stream only.
#include "door_core/door_assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace transfer {

// The module the message names: the door's own program.
constexpr const char* kModuleName = "dnrdoor1";

[[noreturn]] void AssertionFailed(const char* expression, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, kModuleName, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace transfer
