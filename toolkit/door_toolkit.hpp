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
// Reads the host's options into DoorControl (-D, -N, -L, -B, -P, -HANDLE,
// -TELNET, -TERMINAL, ...); words it does not know are skipped; -? prints
// the options and ends the program (errorlevel 1). LastError 3 for a null
// vector.
void DoorParseCommandLine(int argument_count, char** argument_vector);
// Starts the toolkit: finds and reads the drop file, takes over the caller's
// line and the sysop's console, starts the time limit and the inactivity
// timeout. When it cannot (no drop file, a line that cannot be used) it
// prints "<ProgramName>: <why>" and ends the program with errorlevel 0.
// Every other operation runs it first when it has not run.
void DoorInit();
// Serves the line, the sysop's keys and the timers once; may end the door
// through DoorExit (1 the caller is gone, 2 the sysop hung up, 3 the time
// limit, 4 inactivity, 5 the sysop sent the caller back). Every key wait
// calls it; a long computation should call it now and then.
void DoorKernel();
// Waits the given time without spinning, serving the line, the console and
// the timers meanwhile (keys typed go to the input queue).
void DoorSleep(int milliseconds);
// The one way out: BeforeExitHook, the drop file written back, the output
// drained, the line hung up when asked (not in local mode) and put back as
// the host left it, the program ended with the errorlevel. Runs once.
[[noreturn]] void DoorExit(int errorlevel, bool hang_up);
// Why the door is ending, for the exit hook: "caller quit" (errorlevel 0),
// "carrier lost" or "signal SIGTERM" (1), "sysop hung up" (2), "time limit"
// (3), "inactivity" (4), "sysop sent the caller back" (5); null while the
// door is not ending.
const char* DoorEndingReason();

// Output. Everything sent to the caller is drawn on the local screen too
// (the toolkit's 80 x 25 model, which windows restore from and the sysop's
// console shows). In local mode only the local screen changes.
// Clears the caller's screen and the local text window (rows 1-23) with a
// form feed, in the colour in effect, and sends that colour again.
void DoorClearScreen();
// Moves the cursor, rows and columns from 1: ESC [ row ; column H for an
// ANSI caller, the four bytes 22 8 row column for an AVATAR caller.
// LastError 3 for a row or column below 1, 2 for a caller in neither mode
// (nothing is sent).
void DoorSetCursor(int row, int column);
// DoorSetAttribute(foreground + 16 * background).
void DoorSetColour(int foreground, int background);
// Puts a PC colour attribute (bits 0-2 foreground, 3 bright, 4-6 background,
// 7 flashing) into effect: the shortest ANSI change from CurrentAttribute
// (ESC [ ... m), or the three bytes 22 1 attribute for an AVATAR caller;
// nothing when it is in effect already. -1 does nothing; LastError 2 for a
// caller in neither mode.
void DoorSetAttribute(int attribute);
// Sends the bytes as they are; echo_locally draws them on the local screen.
void DoorDisplay(const char* buffer, size_t length, bool echo_locally);
void DoorDisplayString(const char* text);
// Formats as printf does (511 characters at most) and applies colour codes
// between backticks: `bright white on blue` gives attribute 0x1f through
// DoorSetAttribute. Colour words: black, blue, green, cyan, red, magenta,
// yellow or brown, white or grey, with bright and flashing; the first colour
// is the foreground, a later one the background; other words are ignored.
// LastError 1 when its buffer cannot be had (nothing is sent).
void DoorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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

// Boxes, popup windows and screen files. Boxes and windows need a caller in
// ANSI or AVATAR mode (LastError 2 otherwise) and lie within columns 1-80;
// a window within rows 1-23, the local text window (LastError 3 otherwise).
struct PopupWindow;
// A single-line box (code page 437 box characters) in the colour in effect,
// corners inclusive: 1 when drawn, 0 with LastError.
int DoorDrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// A framed window with its title centred in the top edge (null for none;
// cut to the width), the inside blanked in inside_colour; it keeps the
// cells it covers. flags has no effect. The border colour stays in effect
// and the cursor behind the bottom-right corner. Null with LastError 1, 2
// or 3 when it cannot be opened.
[[nodiscard]] PopupWindow* DoorWindowCreate(int left, int top, int right, int bottom, const char* title,
                                            uint8_t border_colour, uint8_t title_colour, uint8_t inside_colour,
                                            int flags);
// Puts back what the window covered, sending the caller only the cells that
// differ, with the cursor and the colour in effect as they were, and frees
// the window: 1 when restored, 0 with LastError (3 for a null window).
int DoorWindowRemove(PopupWindow* window);
// Shows a screen file line by line on both screens, pausing at every
// screenful with "Continue? [Y/n/=]" while page pausing is on; the caller's
// s, Ctrl-C, Ctrl-K or Ctrl-X stops it, p holds it until the next key. A
// path without a dot tries .RIP, .AVT, .ANS and .ASC as the caller's mode
// allows. A SAUCE record at the end is not sent. 1 when the file was opened
// (shown whole or stopped), 0 with LastError 4 when not (3 for a null
// path). Only a regular file counts (a FIFO or device is never waited for);
// a file above the toolkit's size bound is refused whole. With links
// refused, as for the files a packet put in the work directory, a link is
// not opened either. The one-argument form follows links (the sysop's own
// screens).
[[nodiscard]] int DoorSendFile(const char* path);
[[nodiscard]] int DoorSendFile(const char* path, platform::Links links);

// The sysop's log: one line for one event ("pick 3 ...", "download ..."),
// stamped with the time and the node; never on the caller's line. A line
// longer than the log's limit is cut; control bytes are shown as '?'.
void DoorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
