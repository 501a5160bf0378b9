// The write-back of the drop file at exit: the held-back minutes returned,
// EXITINFO.BBS rebuilt, the text kinds rewritten line for line by their line
// tables, and the result put in the drop file's place (drop_file_replace).
// Touches DoorControl, the drop-file state and the drop file itself.
#include "toolkit/drop_files/drop_file_write.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_exitinfo.hpp"
#include "toolkit/drop_files/drop_file_replace.hpp"
#include "toolkit/drop_files/drop_line_table.hpp"

namespace toolkit {
namespace {

// How a text kind is written: its line table and the number of lines of its
// form (the write-back never writes fewer than the file held).
bool TextKindLayout(DropFileKind kind, LineTable* table, int* lines) {
  const DropFileState& state = DropFile();
  switch (kind) {
    case DropFileKind::kChainTxt:
      *table = LineTable::kChainTxt;
      *lines = 30;
      return true;
    case DropFileKind::kSfDoorsDat:
      *table = LineTable::kSfDoorsDat;
      *lines = state.line_count >= 33 && state.lines[33].length > 0 ? 39 : 32;
      return true;
    case DropFileKind::kDoorSys31:
      *table = LineTable::kDoorSys;
      *lines = 31;
      return true;
    case DropFileKind::kDoorSys52:
      *table = LineTable::kDoorSys;
      *lines = 52;
      return true;
    case DropFileKind::kDoorSysShort:
      *table = LineTable::kDoorSysShort;
      *lines = 5;
      return true;
    case DropFileKind::kTriBbsSys:
      *table = LineTable::kTriBbsSys;
      *lines = state.line_count;  // at most 20 of them interpreted
      return true;
    default: return false;
  }
}

// The end written after line n of total: as read; none after a last line
// that had none; the file's usual end for lines it did not hold.
const char* WrittenLineEnd(int line, int total) {
  const DropFileState& state = DropFile();
  if (line <= state.line_count) {
    if (state.lines[line].end != LineEnd::kNone) return LineEndBytes(state.lines[line].end);
    if (line == total) return "";
  }
  return LineEndBytes(state.usual_end);
}

// The end of a line written empty, chosen so that the line stays a line. A
// value read as only a zero byte is written back empty: without an end (the
// file's last line) it would vanish, and a lone CR after a lone LF (or a LF
// after a CR) would join the end before it into one; either way the file
// would come back a line short. Such a line takes the file's usual end, or
// the end before it again.
const char* EndKeepingAnEmptyLine(const char* end, const char* previous_end) {
  if (*end == '\0') end = LineEndBytes(DropFile().usual_end);
  const bool joins = (std::strcmp(previous_end, "\n") == 0 && end[0] == '\r') ||
                     (std::strcmp(previous_end, "\r") == 0 && end[0] == '\n');
  return joins ? previous_end : end;
}

// The whole text of a text kind as it is written back: the form's lines
// by the table, the lines the file held beyond them (a host's own) as read.
std::string TextKindContents(LineTable table, int form_lines) {
  const int total = std::max(form_lines, DropFile().line_count);
  const DropFileState& state = DropFile();
  std::string contents;
  std::string text;
  const char* previous_end = "";
  for (int line = 1; line <= total; ++line) {
    const size_t line_start = contents.size();
    if (line <= form_lines && WrittenLine(table, line, &text)) {
      contents += text;
    } else if (line <= state.line_count) {
      contents.append(state.lines[line].text, state.lines[line].length);
    }
    const char* end = WrittenLineEnd(line, total);
    if (contents.size() == line_start) end = EndKeepingAnEmptyLine(end, previous_end);
    contents += end;
    previous_end = end;
  }
  return contents;
}

// The minutes the door gave beyond the time that passed: minutes left now,
// less those at start, plus the whole minutes since start.
int MinutesGranted() {
  const DropFileState& state = DropFile();
  const time_t elapsed = platform::Now() - state.start_time;
  const long minutes = elapsed > 0 ? static_cast<long>(elapsed / 60) : 0;
  return static_cast<int>(DoorControl.TimeLeft - state.minutes_left_at_start + minutes);
}

// The EXITINFO.BBS file as written back: the record, then whatever the file
// held beyond it. Empty when the file cannot be read again.
bool ExitInfoContents(std::string* contents) {
  FILE* stream = std::fopen(DropFile().path.c_str(), "rb");
  if (stream == nullptr) return false;
  *contents = ExitInfoRecordForWriteBack(MinutesGranted());
  const long written = static_cast<long>(contents->size());
  if (std::fseek(stream, written, SEEK_SET) == 0) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) contents->append(buffer, got);
  }
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  return !failed;
}

// True for the EXITINFO.BBS layouts.
bool IsExitInfo(DropFileKind kind) {
  return kind == DropFileKind::kExitInfoBasic || kind == DropFileKind::kExitInfoExtras ||
         kind == DropFileKind::kExitInfoExtension || kind == DropFileKind::kExitInfoExtended;
}

}  // namespace

void RestoreHeldBackSettings() {
  DropFileState& state = DropFile();
  const long minutes = static_cast<long>(DoorControl.TimeLeft) + state.held_back_minutes;
  DoorControl.TimeLeft = static_cast<int16_t>(minutes > 32767 ? 32767 : minutes);
  state.held_back_minutes = 0;
  if (state.kind != DropFileKind::kNone) DoorControl.SerialBps = state.speed_as_read;
}

WriteBackResult WriteBackDropFile() {
  const DropFileKind kind = DropFile().kind;
  std::string contents;
  if (IsExitInfo(kind)) {
    if (!ExitInfoContents(&contents)) return WriteBackResult::kFailed;
  } else {
    LineTable table = LineTable::kChainTxt;
    int lines = 0;
    if (!TextKindLayout(kind, &table, &lines)) return WriteBackResult::kNothingToWrite;
    contents = TextKindContents(table, lines);
  }
  return ReplaceDropFileContents(DropFile().path, contents) ? WriteBackResult::kWritten : WriteBackResult::kFailed;
}

}  // namespace toolkit
