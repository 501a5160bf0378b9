// How the toolkit ends the process: one place, so tests can put their own
// ending in its stead.
#pragma once

namespace toolkit {

using ProcessEnd = void (*)(int exit_code);

// Flushes the standard streams and ends the process with exit_code (or
// calls the ending a test installed, which must not return).
[[noreturn]] void EndProcess(int exit_code);

// The same without the log's exit line: for the command line's refusals,
// which end the door before it has a directory, and so a log, of its own.
[[noreturn]] void EndProcessUnlogged(int exit_code);

// Tests install an ending that throws, so the toolkit's exits can be
// observed; null puts the real one back.
void SetProcessEndForTest(ProcessEnd end);

}  // namespace toolkit
