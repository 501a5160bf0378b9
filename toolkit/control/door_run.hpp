// Where the door is in its run: not started, started, ending. Every part
// asks here, and the start on demand that every operation makes goes
// through here: DoorInit lives at the top of the toolkit, so the start is a
// hook that the top installs (the public header does it for every door that
// includes it).
#pragma once

namespace toolkit {

using DoorStart = void (*)();

// The start that EnsureStarted runs (DoorInit).
void SetDoorStart(DoorStart start);

// Runs the installed start when the toolkit has not been started yet. A
// part of the toolkit used on its own, with no start installed, is started
// by its caller (StartKernelForTest, StartWithoutLine).
void EnsureStarted();

bool DoorStarted();
// Marks the toolkit started: DoorInit's own first step (the start itself
// may draw), and the starts without DoorInit.
void MarkDoorStarted();

// True once the way out has begun: nothing more goes to the caller, and a
// second way out ends the process at once.
bool DoorEnding();
// Marks the way out begun, with why (kept for DoorEndingReason).
void MarkDoorEnding(const char* reason);

// Puts the run back to not started (a new session, in tests).
void ResetDoorRun();

}  // namespace toolkit

// Why the door is ending, for the exit hook: "caller quit" (errorlevel 0),
// "carrier lost" or "signal SIGTERM" (1), "sysop hung up" (2), "time limit"
// (3), "inactivity" (4), "sysop sent the caller back" (5); null while the
// door is not ending.
const char* DoorEndingReason();
