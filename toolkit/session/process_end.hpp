// How the toolkit ends the process: one place, so tests can put their own
// ending in its stead.
#pragma once

namespace toolkit {

using ProcessEnd = void (*)(int exit_code);

// Flushes the standard streams and ends the process with exit_code (or
// calls the ending a test installed, which must not return).
[[noreturn]] void EndProcess(int exit_code);

// Tests install an ending that throws, so the toolkit's exits can be
// observed; null puts the real one back.
void SetProcessEndForTest(ProcessEnd end);

}  // namespace toolkit
