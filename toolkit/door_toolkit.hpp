// The door toolkit's public face: the one header a door includes. Every
// operation a door uses with the caller, the local screen, the drop file,
// time limits and child programs is declared, with what it does, its errors
// and what it sends, in the header of the part that implements it; this
// header gathers them, from the bottom part up:
//   control  DoorControl, LastError, DoorEndingReason
//   log      DoorLog
//   output   CurrentAttribute, DoorClearScreen, DoorSetCursor,
//            DoorSetColour, DoorSetAttribute, DoorDisplay,
//            DoorDisplayString, DoorPrintf; LocalScreen
//   kernel   DoorKernel, DoorSleep, DoorGetKey, DoorGetAnswer,
//            DoorGetCursorOrKey and the key codes, DoorSpawn,
//            DoorSpawnArgs, DoorLastChildExitCode
//   windows  DoorDrawBox, DoorWindowCreate, DoorWindowRemove, DoorSendFile
//   startup  DoorParseCommandLine, DoorInit, DoorExit; TellSysop, and
//            StartWithoutLine and ResetSession for programs that draw a
//            door's screens without a caller
// Each operation starts the toolkit first when DoorInit has not run.
#pragma once

#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/log/sysop_log.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/startup/startup.hpp"
#include "toolkit/windows/send_file.hpp"
#include "toolkit/windows/windows.hpp"

namespace toolkit {

// A door that includes this header gets the start on demand and the way
// out: the parts below the start reach DoorInit and DoorExit only through
// these hooks, installed before main.
inline const bool kDoorStartAndEndInstalled = InstallDoorStartAndEnd();

}  // namespace toolkit
