// The drop-file state of the process and ReadDropFile, which finds the drop
// file and hands it to the reader of its format. A file that is not read
// leaves DoorControl as it was.
#include "toolkit/drop_files/drop_file.hpp"

#include "toolkit/control/door_control.hpp"
#include "toolkit/drop_files/drop_file_find.hpp"
#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/drop_files/drop_file_replace.hpp"

namespace toolkit {
namespace {

DropFileState drop_file{};  // the drop file the process read

// Reads a text-format file by its format; the kind read, or none.
DropFileKind ReadTextFormat(DropFormat format, const std::string& path) {
  TextFile file;
  if (!ReadTextFile(path, &file)) return DropFileKind::kNone;
  switch (format) {
    case DropFormat::kDorinfo: return ReadDorinfo(file) ? DropFileKind::kDorinfo : DropFileKind::kNone;
    case DropFormat::kChainTxt: return ReadChainTxt(file) ? DropFileKind::kChainTxt : DropFileKind::kNone;
    case DropFormat::kSfDoorsDat: return ReadSfDoorsDat(file) ? DropFileKind::kSfDoorsDat : DropFileKind::kNone;
    case DropFormat::kDoorSys: return ReadDoorSys(file);
    case DropFormat::kCallInfoBbs: return ReadCallInfoBbs(file) ? DropFileKind::kCallInfoBbs : DropFileKind::kNone;
    case DropFormat::kTriBbsSys: return ReadTriBbsSys(file) ? DropFileKind::kTriBbsSys : DropFileKind::kNone;
    case DropFormat::kDoor32Sys: return ReadDoor32Sys(file) ? DropFileKind::kDoor32Sys : DropFileKind::kNone;
    case DropFormat::kExitInfo: break;
  }
  return DropFileKind::kNone;
}

}  // namespace

DropFileState& DropFile() { return drop_file; }

void ResetDropFile() {
  DropFileState& state = drop_file;
  state.kind = DropFileKind::kNone;
  state.path.clear();
  state.directory.clear();
  state.line_count = 0;
  state.usual_end = LineEnd::kCrLf;
  state.exitinfo.fill(0);
  state.exitinfo_size = 0;
  state.held_com_number = 0;
  state.speed_as_read = 0;
  state.door_sys_rate_form = DoorSysRateForm::kNumber;
  state.held_back_minutes = 0;
  state.minutes_left_at_start = 0;
  state.start_time = 0;
}

bool ReadDropFile() {
  ResetDropFile();
  const FoundDropFile found = FindDropFile();
  if (!found.found) return false;
  // A file that turns out unreadable halfway must not leave half its values behind.
  const DoorControlRecord before = DoorControl;
  const DropFileKind kind = found.format == DropFormat::kExitInfo ? ReadExitInfo(found.path, found.directory)
                                                                  : ReadTextFormat(found.format, found.path);
  if (kind == DropFileKind::kNone) {
    DoorControl = before;
    ResetDropFile();
    return false;
  }
  drop_file.kind = kind;
  drop_file.path = found.path;
  drop_file.directory = found.directory;
  RemoveStaleWriteBackFiles(found.path);
  return true;
}

}  // namespace toolkit
