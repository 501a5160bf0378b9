// The DOOR32.SYS reader and what it says about the line. DOOR32.SYS is read
// only when no other drop file is found, and never written back. Writes
// DoorControl and the drop-file state only.
#include "toolkit/drop_files/drop_file_door32.hpp"

#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/startup/door_control.hpp"

namespace toolkit {
namespace {

constexpr uint32_t kNominalRemoteBps = 38400;

// Shorthand for line n of the file being read.
const char* Line(int line) { return DropText(line); }

// The graphics modes by the emulation number: 0 plain, 1 ANSI, 2 AVATAR,
// 3 RIP; anything else (4 is an ANSI superset) counts as ANSI.
void TakeEmulation(int64_t emulation) {
  DoorControlRecord& control = DoorControl;
  control.AnsiMode = emulation != 0;
  control.AvatarMode = emulation == 2;
  control.RipMode = emulation == 3;
}

}  // namespace

bool ReadDoor32Sys(const TextFile& file) {
  if (!TakeLines(file, 11)) return false;
  DoorControlRecord& control = DoorControl;
  TakeNumber(&control.Door32CommType, Line(1));
  TakeNumber(&control.Door32Handle, Line(2));
  if (control.Door32Handle >= 0) {
    control.SerialHandle = control.Door32Handle;
    control.SerialHandleGiven = true;
  }
  const uint32_t baud = static_cast<uint32_t>(ParseDecimal(Line(3)));
  const bool local = control.Door32CommType == 0 && control.Door32Handle < 0;
  control.SerialBps = local ? 0 : (baud != 0 ? baud : kNominalRemoteBps);
  TakeNumber(&control.UserNumber, Line(5));
  TakeText(control.UserName, 35, Line(6), false);
  TakeText(control.UserAlias, 35, Line(7), false);
  TakeNumber(&control.SecurityLevel, Line(8));
  // Minutes, as the format says; a count beyond 16 bits stays at the largest.
  TakeMinutes(&control.TimeLeft, Line(9));
  TakeEmulation(ParseDecimal(Line(10)));
  TakeNumber(&control.NodeNumber, Line(11));
  return true;
}

Door32Line Door32LineChoice() {
  if (DropFile().kind != DropFileKind::kDoor32Sys) return Door32Line::kNotDoor32;
  const bool descriptor = DoorControl.Door32Handle >= 0;
  if (DoorControl.Door32CommType == 0) return descriptor ? Door32Line::kDescriptorElseLocal : Door32Line::kLocal;
  return descriptor ? Door32Line::kDescriptorElseStandardHandles : Door32Line::kStandardHandles;
}

}  // namespace toolkit
