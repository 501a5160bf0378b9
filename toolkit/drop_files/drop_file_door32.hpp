// What a DOOR32.SYS says about the line to the caller, for the code that
// opens the line.
#pragma once

namespace toolkit {

// The line a DOOR32.SYS asks for. Hosts disagree about comm type and
// descriptor (a live socket under type 0; type 2 with -1), so the file is
// taken as follows, and the code opening the line finishes the choice:
//   not read        kNotDoor32: the file was not the drop file read.
//   type 0, fd < 0  kLocal: a local session; SerialBps is 0.
//   type 0, fd >= 0 kDescriptorElseLocal: the descriptor when it is open,
//                   otherwise a local session (set SerialBps to 0 then).
//   type 1/2, fd >= 0 (any other type counts as 2)
//                   kDescriptorElseStandardHandles: the descriptor when it is
//                   open, otherwise the door's standard input and output.
//   type 1/2, fd < 0 kStandardHandles: the standard input and output (the
//                   host runs the door on a pseudo-terminal).
// For every choice but kLocal, SerialBps is the file's baud, or 38400 when
// the file gives 0, so that the session does not count as local. A
// descriptor of 0 or more is in SerialHandle with SerialHandleGiven set.
enum class Door32Line {
  kNotDoor32,
  kLocal,
  kDescriptorElseLocal,
  kDescriptorElseStandardHandles,
  kStandardHandles,
};

// The line the DOOR32.SYS read at start-up asks for.
Door32Line Door32LineChoice();

}  // namespace toolkit
