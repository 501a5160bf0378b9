// The main menu loop: one hot key at a time, each handed to its action, and
// the way back to the BBS.
#pragma once

namespace door {

// The keys the main screen offers; other keys are ignored without a trace.
inline constexpr char kHotKeys[] = "RCLDMOQH12345";

// Runs the action of one hot key (upper case, as kHotKeys holds it) to its
// end. False for Q, the key that leaves the loop.
bool ActOnKey(char key);

// Reads hot keys and acts on them until Q, then says goodbye and returns to
// the BBS through DoorExit with errorlevel 0, without hanging up.
[[noreturn]] void RunMainLoop();

}  // namespace door
