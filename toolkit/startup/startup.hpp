// The toolkit's start and finish: what DoorInit and DoorExit do around the
// kernel (settings, drop file, line, console, exit hook, write-back).
#pragma once

#include <string>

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

}  // namespace toolkit
