// What DOOR32.SYS says about the line. DOOR32.SYS is read (by its line
// table) only when no other drop file is found, and never written back.
#include "toolkit/drop_files/drop_file_door32.hpp"

#include "toolkit/control/door_control.hpp"
#include "toolkit/drop_files/drop_file.hpp"

namespace toolkit {

Door32Line Door32LineChoice() {
  if (DropFile().kind != DropFileKind::kDoor32Sys) return Door32Line::kNotDoor32;
  const bool descriptor = DoorControl.Door32Handle >= 0;
  if (DoorControl.Door32CommType == 0) return descriptor ? Door32Line::kDescriptorElseLocal : Door32Line::kLocal;
  return descriptor ? Door32Line::kDescriptorElseStandardHandles : Door32Line::kStandardHandles;
}

}  // namespace toolkit
