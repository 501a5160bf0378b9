// The door toolkit's operations: everything a door does with the caller, the
// local screen, the drop file, time limits and child programs goes through
// these. Each operation starts the toolkit first when DoorInit has not run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/regular_file.hpp"
#include "toolkit/kernel/key_decoder.hpp"
#include "toolkit/startup/door_control.hpp"

// The colour attribute last put into effect on the caller's screen, -1 while
// no colour has been sent.
extern int16_t CurrentAttribute;

// Command line and start-up.
void DoorParseCommandLine(int argument_count, char** argument_vector);
void DoorInit();
void DoorKernel();
// Waits the given time without spinning, serving the line, the console and
// the timers meanwhile (keys typed go to the input queue).
void DoorSleep(int milliseconds);
[[noreturn]] void DoorExit(int errorlevel, bool hang_up);
// Why the door is ending, for the exit hook: "caller quit" (errorlevel 0),
// "carrier lost" or "signal SIGTERM" (1), "sysop hung up" (2), "time limit"
// (3), "inactivity" (4), "sysop sent the caller back" (5); null while the
// door is not ending.
const char* DoorEndingReason();

// Output.
void DoorClearScreen();
void DoorSetCursor(int row, int column);
void DoorSetColour(int foreground, int background);
void DoorSetAttribute(int attribute);
void DoorDisplay(const char* buffer, size_t length, bool echo_locally);
void DoorDisplayString(const char* text);
void DoorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Input.
char DoorGetKey(bool wait);
char DoorGetAnswer(const char* key_set);
// One key as DoorGetKey gives it (as 0-255), or one of the caller's cursor
// keys as its code; every other key wait skips the cursor keys.
int DoorGetCursorOrKey(bool wait);
inline constexpr int kDoorKeyUp = toolkit::kKeyUp;
inline constexpr int kDoorKeyDown = toolkit::kKeyDown;
inline constexpr int kDoorKeyHome = toolkit::kKeyHome;
inline constexpr int kDoorKeyEnd = toolkit::kKeyEnd;
inline constexpr int kDoorKeyPageUp = toolkit::kKeyPageUp;
inline constexpr int kDoorKeyPageDown = toolkit::kKeyPageDown;

// Boxes, popup windows and screen files.
struct PopupWindow;
int DoorDrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
PopupWindow* DoorWindowCreate(int left, int top, int right, int bottom, const char* title, uint8_t border_colour,
                              uint8_t title_colour, uint8_t inside_colour, int flags);
int DoorWindowRemove(PopupWindow* window);
// A screen file: 1 when it was opened, 0 when not. Only a regular file counts
// (a FIFO or device is never waited for); with links refused, as for the
// files a packet put in the work directory, a link is not opened either.
// The one-argument form follows links (the sysop's own screens).
int DoorSendFile(const char* path);
int DoorSendFile(const char* path, platform::Links links);

// The sysop's log: one line for one event ("pick 3 ...", "download ..."),
// stamped with the time and the node; never on the caller's line. A line
// longer than the log's limit is cut; control bytes are shown as '?'.
void DoorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Child programs: exit code, -1 when the program could not be started.
int DoorSpawn(const char* command_line);
int DoorSpawnArgs(int mode, const char* program, const char* const* arguments, char* const* environment);
// The exit code of the child program that ended last, -1 when none has or it
// could not be started. Set as soon as the child has ended, so an exit hook
// run while DoorSpawnArgs acts on a hang-up or a signal still sees it.
int DoorLastChildExitCode();
