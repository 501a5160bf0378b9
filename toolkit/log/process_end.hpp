// How the toolkit ends the process, in one place so that tests can put
// their own ending in its stead; and the door's ending that the parts below
// the start call (a lost carrier, a timer, the sysop's keys): DoorExit once
// the start has installed it, else the process's end with the errorlevel.
#pragma once

namespace toolkit {

using ProcessEnd = void (*)(int exit_code);

// Flushes the standard streams, logs the errorlevel and ends the process
// with it (or calls the ending a test installed, which must not return).
[[noreturn]] void EndProcess(int exit_code);

// The same without the log's exit line: for the command line's refusals,
// which end the door before it has a directory, and so a log, of its own.
[[noreturn]] void EndProcessUnlogged(int exit_code);

// Tests install an ending that throws, so the toolkit's exits can be
// observed; null puts the real one back.
void SetProcessEndForTest(ProcessEnd end);

using DoorEnd = void (*)(int errorlevel, bool hang_up);

// The way out the parts take (DoorExit, installed with the start).
void SetDoorEnd(DoorEnd end);

// Ends the door through the installed way out; without one (a part used on
// its own) the process ends with the errorlevel.
[[noreturn]] void EndDoor(int errorlevel, bool hang_up);

}  // namespace toolkit
