// The drop file as the toolkit keeps it from start-up to exit: which kind was
// read, where it was found, every line with its line end (so that the
// write-back reproduces the lines it does not interpret), the EXITINFO.BBS
// record, and the values the write-back needs. Finding and reading live in
// the other drop_file_* files; this is their shared state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace toolkit {

// The kind of drop file read; the write-back is chosen by it.
enum class DropFileKind : uint8_t {
  kNone,
  kDorinfo,
  kExitInfoBasic,      // 452 to 476 bytes
  kExitInfoExtras,     // 477 to 1492 bytes
  kExitInfoExtension,  // 1493 to 2362 bytes: 476 + 1017
  kExitInfoExtended,   // 2363 bytes and more
  kChainTxt,
  kSfDoorsDat,
  kDoorSys31,
  kDoorSys52,
  kDoorSysShort,
  kCallInfoBbs,
  kTriBbsSys,
  kDoor32Sys,
};

// The file formats, as told by the file's name.
enum class DropFormat : uint8_t {
  kExitInfo,
  kDorinfo,
  kChainTxt,
  kSfDoorsDat,
  kDoorSys,
  kCallInfoBbs,
  kTriBbsSys,
  kDoor32Sys,
};

// What DOOR.SYS line 5 held, so that it goes back in the same form.
enum class DoorSysRateForm : uint8_t { kNumber, kNo, kYes };

// Longest line kept whole; the rest of a longer line is skipped when read.
constexpr size_t kDropLineCapacity = 255;
// Most lines a text drop file keeps: every line a kind interprets (DOOR.SYS
// in its 52-line form) and the lines hosts write beyond them (WWIV's 37-line
// CHAIN.TXT), which go back as they were. As many as are read of a file.
constexpr int kDropLineLimit = 128;
// The EXITINFO.BBS record: the largest layout read.
constexpr size_t kExitInfoRecordSize = 2363;

// How a line of a text drop file ends; none for a last line without an end.
enum class LineEnd : uint8_t { kNone, kCrLf, kLfCr, kLf, kCr };

// The bytes of a line end.
constexpr const char* LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf: return "\r\n";
    case LineEnd::kLfCr: return "\n\r";
    case LineEnd::kLf: return "\n";
    case LineEnd::kCr: return "\r";
    case LineEnd::kNone: break;
  }
  return "";
}

// One line of a text drop file as read: its characters and its line end.
struct DropLine {
  char text[kDropLineCapacity + 1];
  uint16_t length;
  LineEnd end;
};

struct DropFileState {
  DropFileKind kind;
  std::string path;       // the file read
  std::string directory;  // the directory it was found in
  // Lines 1 to line_count of a text kind (entry 0 unused).
  std::array<DropLine, kDropLineLimit + 1> lines;
  int line_count;
  LineEnd usual_end;  // the end of the file's lines, for lines it did not hold
  // The EXITINFO.BBS record as read (bytes past exitinfo_size are zero).
  std::array<uint8_t, kExitInfoRecordSize> exitinfo;
  size_t exitinfo_size;
  uint32_t speed_as_read;
  DoorSysRateForm door_sys_rate_form;
  int64_t held_com_number;        // a COM number past the port setting's range, as read (0: none)
  int16_t held_back_minutes;      // withheld by the maximum time
  int16_t minutes_left_at_start;  // before the maximum time cut them
  time_t start_time;
};

// The one drop-file state of the process.
DropFileState& DropFile();

// Forgets everything about a drop file (kind none, no lines, no record).
void ResetDropFile();

// Finds the drop file and reads it into DoorControl. True when one was read;
// on false, DoorControl is as it was before the call and the kind is none.
[[nodiscard]] bool ReadDropFile();

}  // namespace toolkit
