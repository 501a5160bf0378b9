// The toolkit's start and finish: what DoorInit and DoorExit do around the
// kernel (settings, drop file, line, console, exit hook, write-back).
#pragma once

namespace toolkit {

// Takes the settings into effect, reads the drop file, opens the line and
// the console. Ends the program with the fatal start-up message when there
// is no drop file to work from.
void StartToolkit();

// Runs the exit hook, writes the drop file back, hangs up when asked and
// puts the terminals back as they were found.
void FinishToolkit(int errorlevel, bool hang_up);

}  // namespace toolkit
