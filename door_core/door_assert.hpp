// The door's assertion for programming errors: a failed check prints
// "Assertion failed: <expression>, file dnrdoor1, line <n>" to the standard
// error stream and stops the program. Active in every build.
#pragma once

namespace door {

// Prints the assertion message for the expression and line, then aborts.
[[noreturn]] void AssertionFailed(const char* expression, int line);

}  // namespace door

#define DOOR_ASSERT(expression) ((expression) ? static_cast<void>(0) : ::door::AssertionFailed(#expression, __LINE__))
