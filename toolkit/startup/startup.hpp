// The toolkit's start and finish: the command line, DoorInit and DoorExit
// with what they do around the kernel (settings, drop file, line, console,
// exit hook, write-back), and the reset of the whole toolkit.
#pragma once

#include <string>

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
// The one way out: BeforeExitHook, the drop file written back, the output
// drained, the line hung up when asked (not in local mode) and put back as
// the host left it, the program ended with the errorlevel. Runs once.
[[noreturn]] void DoorExit(int errorlevel, bool hang_up);

namespace toolkit {

// Takes the settings into effect, reads the drop file, opens the line and
// the console. Ends the program with the fatal start-up message when there
// is no drop file to work from.
void StartToolkit();

// Runs the exit hook, writes the drop file back, hangs up when asked and
// puts the terminals back as they were found.
void FinishToolkit(int errorlevel, bool hang_up);

// Tells the sysop a line on standard error now, and again at the end once
// the terminals are put back: on a host that runs the door on a terminal,
// the door's first screen clears what was written before it.
void TellSysop(const std::string& line);
// Forgets what was told (a new session, in tests).
void ResetStartup();

// Starts the toolkit with no line, no console and no drop file, as a local
// ANSI session: what the door's drawing code writes lands in LocalScreen
// alone. For programs that draw the door's screens without a caller (the
// sysop's guide tool makes pictures of them).
void StartWithoutLine();

// Puts the whole toolkit back to its state before DoorInit, every part from
// the bottom up: the run not started, the door directory and the log's
// place forgotten (the current directory stays), the line and the console closed,
// LocalScreen cleared (CurrentAttribute with it), the output buffer empty,
// the drop file forgotten, the kernel's keys and timers at their start, the
// windows left open freed, an ending signal that came forgotten. A clock a
// test set stays as it was set.
void ResetSession();

// Installs DoorInit as the start every operation makes on demand, and
// DoorExit as the way out the kernel takes. The public header does it for
// every door; true, for its initializer.
bool InstallDoorStartAndEnd();

}  // namespace toolkit
