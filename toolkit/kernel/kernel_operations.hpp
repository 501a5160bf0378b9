// The kernel's operations for a door: the pass that serves the line, the
// console and the timers; the waits for keys; child programs.
#pragma once

#include "toolkit/screen/key_decoder.hpp"

// Serves the line, the sysop's keys and the timers once; may end the door
// through DoorExit (1 the caller is gone, 2 the sysop hung up, 3 the time
// limit, 4 inactivity, 5 the sysop sent the caller back). Every key wait
// calls it; a long computation should call it now and then.
void DoorKernel();
// Waits the given time without spinning, serving the line, the console and
// the timers meanwhile (keys typed go to the input queue).
void DoorSleep(int milliseconds);

// Input. Keys come from the caller and from the sysop's console; while a
// key is waited for, the line, the sysop's keys and the timers are served.
// One key, or 0 when none is there and wait is false.
char DoorGetKey(bool wait);
// Waits for one of the keys of the set (letters in either case) and returns
// it as the set has it; 0 with LastError 3 for a null or empty set.
char DoorGetAnswer(const char* key_set);
// One key as DoorGetKey gives it (as 0-255), or one of the caller's cursor
// keys as its code; every other key wait skips the cursor keys.
[[nodiscard]] int DoorGetCursorOrKey(bool wait);
inline constexpr int kDoorKeyUp = toolkit::kKeyUp;
inline constexpr int kDoorKeyDown = toolkit::kKeyDown;
inline constexpr int kDoorKeyHome = toolkit::kKeyHome;
inline constexpr int kDoorKeyEnd = toolkit::kKeyEnd;
inline constexpr int kDoorKeyPageUp = toolkit::kKeyPageUp;
inline constexpr int kDoorKeyPageDown = toolkit::kKeyPageDown;
// Keys as DoorGetKey gives them: Enter comes as a carriage return (the LF
// of a terminal's CR LF is dropped), Esc as its own byte.
inline constexpr char kDoorKeyEnter = '\r';
inline constexpr char kDoorKeyEscape = '\x1b';

// Child programs, found along PATH (then in the installed helper folder
// beside the program's bin/), never through a shell. The door's output is
// drained first and the line let go; afterwards the line is taken back and
// the keys typed meanwhile are dropped. The host's signals and the time
// limit are watched while the child runs: either ends it with everything it
// started. Result: the exit code; -1 when it could not be started
// (LastError 4) or the arguments are refused (LastError 3).
// The command line is split into words at blanks (DOS paths turned into
// native ones); the child's handles are /dev/null, so that nothing it asks
// or prints reaches the caller.
[[nodiscard]] int DoorSpawn(const char* command_line);
// The only mode of DoorSpawnArgs: run the child and wait for it.
inline constexpr int kDoorSpawnWait = 0;
// Mode kDoorSpawnWait only; arguments end with a null, the first being the
// program's name; a null environment passes the door's own. The child's
// handles are the caller's line when the line is the door's standard
// handles or a handed-over descriptor.
[[nodiscard]] int DoorSpawnArgs(int mode, const char* program, const char* const* arguments, char* const* environment);
// The exit code of the child program that ended last, -1 when none has or it
// could not be started. Set as soon as the child has ended, so an exit hook
// run while DoorSpawnArgs acts on a hang-up or a signal still sees it.
int DoorLastChildExitCode();
