// The settings the toolkit takes at start-up, before the line and the local
// screen are opened: node number, defaults, local mode, the drop file, the
// command line's speed and port, the maximum time. DoorInit calls
// TakeStartupSettings first and acts on its outcome.
#pragma once

#include <cstdio>

namespace toolkit {

enum class StartupOutcome {
  kReady,                // settings complete; open the line and go on
  kLocalNeedsName,       // local mode without a caller's name: show the name
                         // window, then call FinishLocalName with what was typed
  kDropFileNotRead,      // fatal: PrintFatalStartupMessage(kDropFileNotReadMessage),
                         // then end with exit code 0
  kDropFilePathTooLong,  // fatal: PrintFatalStartupMessage(kDropFilePathTooLongMessage),
                         // then end with exit code 0
};

// The fatal message for kDropFileNotRead.
inline constexpr const char kDropFileNotReadMessage[] = "Unable to read door information (drop) file.";
// The fatal message for kDropFilePathTooLong.
inline constexpr const char kDropFilePathTooLongMessage[] =
    "The drop file path given with -D is longer than 59 characters.";

// Takes the start-up settings into DoorControl (node, defaults, local mode or
// the drop file, the command line's speed and port, the maximum time) and
// remembers what the write-back at exit needs.
StartupOutcome TakeStartupSettings();

// Sets the caller's name and alias from the local name window (cut to 35
// characters); an empty or blank entry keeps the offered sysop name.
void FinishLocalName(const char* typed);

// Prints a fatal start-up message to standard output as "name: message",
// with the program's name ("Door" when it has none), followed by the hint
// line when the command line was parsed. Does not end the process.
void PrintFatalStartupMessage(const char* message, FILE* output = stdout);

}  // namespace toolkit
