// The write-back of the drop file at exit: the held-back minutes returned,
// EXITINFO.BBS rebuilt, the text kinds rewritten line for line, and the
// result put in the drop file's place (drop_file_replace). Touches DoorControl, the drop-file state and the
// drop file itself.
#include "toolkit/drop_files/drop_file_write.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_exitinfo.hpp"
#include "toolkit/drop_files/drop_file_replace.hpp"
#include "toolkit/drop_files/drop_file_text.hpp"
#include "toolkit/session/clock.hpp"
#include "toolkit/startup/door_control.hpp"

namespace toolkit {
namespace {

// A number in decimal.
std::string Decimal(long long value) { return std::to_string(value); }

// A text in upper case.
std::string Upper(const char* text) {
  std::string upper = text;
  for (char& character : upper) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  return upper;
}

// A flag as a word pair.
std::string TrueFalse(bool flag) { return flag ? "TRUE" : "FALSE"; }
std::string YesNo(bool flag) { return flag ? "Y" : "N"; }
std::string OneZero(bool flag) { return flag ? "1" : "0"; }

// The serial port as a COM number.
std::string ComNumber() { return Decimal(DoorControl.SerialPort + 1); }

// Interpreted CHAIN.TXT lines; false for a kept line.
bool ChainLine(int line, std::string* text) {
  const DoorControlRecord& control = DoorControl;
  switch (line) {
    case 1: *text = Decimal(control.UserNumber); return true;
    case 2: *text = control.UserAlias; return true;
    case 3: *text = control.UserName; return true;
    case 4: *text = control.CallSign; return true;
    case 6: *text = control.Sex != '\0' ? std::string(1, control.Sex) : std::string(); return true;
    case 8: *text = control.LastCallDate; return true;
    case 9: *text = Decimal(control.ScreenWidth); return true;
    case 10: *text = Decimal(control.ScreenLength); return true;
    case 11: *text = Decimal(control.SecurityLevel); return true;
    case 12: *text = OneZero(control.SysopFlag); return true;
    case 13: *text = OneZero(control.CoSysopFlag); return true;
    case 14: *text = OneZero(control.AnsiMode); return true;
    case 15: *text = OneZero(control.SerialBps != 0); return true;
    case 16: *text = "    " + Decimal(control.TimeLeft * 60L) + ".00"; return true;
    case 20: *text = control.SerialBps != 0 ? Decimal(control.SerialBps) : "KB"; return true;
    case 21: *text = ComNumber(); return true;
    case 23: *text = control.UserPassword; return true;
    default: return false;
  }
}

// Interpreted SFDOORS.DAT lines; false for a kept line.
bool SfDoorsLine(int line, std::string* text) {
  const DoorControlRecord& control = DoorControl;
  switch (line) {
    case 1: *text = Decimal(control.UserNumber); return true;
    case 2: *text = control.UserName; return true;
    case 3: *text = control.UserPassword; return true;
    case 5: *text = Decimal(control.SerialBps); return true;
    case 6: *text = ComNumber(); return true;
    case 7: *text = Decimal(control.TimeLeft); return true;
    case 10: *text = TrueFalse(control.AnsiMode); return true;
    case 11: *text = Decimal(control.SecurityLevel); return true;
    case 12: *text = Decimal(control.Uploads); return true;
    case 13: *text = Decimal(control.Downloads); return true;
    case 17: *text = TrueFalse(control.SfDoorsFlag17); return true;
    case 21: *text = TrueFalse(control.ErrorFreeConnection); return true;
    case 22: *text = Decimal(control.SfDoorsNumber22); return true;
    case 23: *text = Decimal(control.SfDoorsNumber23); return true;
    case 24: *text = Decimal(control.NodeNumber); return true;
    case 28: *text = Decimal(control.KbDownloadedToday); return true;
    case 29: *text = Decimal(control.KbUploaded); return true;
    case 30: *text = Decimal(control.KbDownloaded); return true;
    case 31: *text = control.HomePhone; return true;
    case 32: *text = control.UserLocation; return true;
    case 34: *text = TrueFalse(control.RipMode); return true;
    case 35: *text = TrueFalse(control.SfDoorsFlag35); return true;
    case 37: *text = Decimal(control.SerialIrq); return true;
    case 38: *text = Decimal(control.SerialAddress); return true;
    default: return false;
  }
}

// DOOR.SYS line 5 in the form it was read in.
std::string DoorSysRateLine() {
  switch (DropFile().door_sys_rate_form) {
    case DoorSysRateForm::kNo: return "N";
    case DoorSysRateForm::kYes: return "Y";
    case DoorSysRateForm::kNumber: break;
  }
  return Decimal(DoorControl.SerialBps);
}

// Interpreted lines of DOOR.SYS in its standard forms; false for a kept line.
bool DoorSysLine(int line, std::string* text) {
  const DoorControlRecord& control = DoorControl;
  switch (line) {
    case 1: *text = control.SerialBps != 0 ? "COM" + ComNumber() + ":" : "COM0:"; return true;
    case 4: *text = Decimal(control.NodeNumber); return true;
    case 5: *text = DoorSysRateLine(); return true;
    case 10: *text = Upper(control.UserName); return true;
    case 11: *text = control.UserLocation; return true;
    case 12: *text = control.HomePhone; return true;
    case 13: *text = control.DataPhone; return true;
    case 14: *text = control.UserPassword; return true;
    case 15: *text = Decimal(control.SecurityLevel); return true;
    case 16: *text = Decimal(control.TimesOn); return true;
    case 17: *text = control.LastCallDate; return true;
    case 18: *text = Decimal(control.TimeLeft * 60L); return true;
    case 19: *text = Decimal(control.TimeLeft); return true;
    case 20: *text = control.RipMode ? "RIP" : (control.AnsiMode ? "GR" : "NG"); return true;
    case 21: *text = Decimal(control.ScreenLength); return true;
    case 25: *text = control.ExpirationDate; return true;
    case 26: *text = Decimal(control.UserNumber); return true;
    case 28: *text = Decimal(control.Uploads); return true;
    case 29: *text = Decimal(control.Downloads); return true;
    case 30: *text = Decimal(control.KbDownloadedToday); return true;
    case 32: *text = control.BirthDate; return true;
    case 35: *text = control.SysopName; return true;
    case 36: *text = Upper(control.UserAlias); return true;
    case 37: *text = control.EventTime; return true;
    case 38: *text = YesNo(control.ErrorFreeConnection); return true;
    case 44: *text = control.LoginTime; return true;
    case 45: *text = control.LastCallTime; return true;
    case 48: *text = Decimal(control.KbUploaded); return true;
    case 49: *text = Decimal(control.KbDownloaded); return true;
    case 50: *text = control.UserComment; return true;
    case 52: *text = Decimal(control.MessagesLeft); return true;
    default: return false;
  }
}

// The lines of the DOOR.SYS short form (all interpreted).
bool DoorSysShortLine(int line, std::string* text) {
  const DoorControlRecord& control = DoorControl;
  switch (line) {
    case 1: *text = control.UserName; return true;
    case 2: *text = control.SerialBps != 0 ? ComNumber() : "-1"; return true;
    case 3: *text = Decimal(control.SerialBps); return true;
    case 4: *text = Decimal(control.TimeLeft); return true;
    case 5: *text = control.AnsiMode ? "G" : "M"; return true;
    default: return false;
  }
}

// The birth date as TRIBBS.SYS writes it, with "/" at positions 3 and 6.
std::string TriBbsBirthDate() {
  std::string date = DoorControl.BirthDate;
  if (date.size() > 2) date[2] = '/';
  if (date.size() > 5) date[5] = '/';
  return date;
}

// The lines of TRIBBS.SYS (all interpreted).
bool TriBbsLine(int line, std::string* text) {
  const DoorControlRecord& control = DoorControl;
  switch (line) {
    case 1: *text = Decimal(control.UserNumber); return true;
    case 2: *text = control.UserName; return true;
    case 3: *text = control.UserPassword; return true;
    case 4: *text = Decimal(control.SecurityLevel); return true;
    case 5: *text = YesNo(control.ExpertMode); return true;
    case 6: *text = YesNo(control.AnsiMode); return true;
    case 7: *text = Decimal(control.TimeLeft); return true;
    case 8: *text = control.HomePhone; return true;
    case 9: *text = control.UserLocation; return true;
    case 10: *text = TriBbsBirthDate(); return true;
    case 11: *text = Decimal(control.NodeNumber); return true;
    case 12: *text = ComNumber(); return true;
    case 13: *text = Decimal(control.ConnectBps); return true;
    case 14: *text = Decimal(control.SerialBps); return true;
    case 15: *text = YesNo(control.FlowControl == 1); return true;
    case 16: *text = YesNo(control.ErrorFreeConnection); return true;
    case 17: *text = control.BbsName; return true;
    case 18: *text = control.SysopName; return true;
    case 19: *text = control.UserAlias; return true;
    case 20: *text = YesNo(control.RipMode); return true;
    default: return false;
  }
}

using LineFormatter = bool (*)(int line, std::string* text);

// How a text kind is written: its formatter and its number of lines.
bool TextKindLayout(DropFileKind kind, LineFormatter* formatter, int* lines) {
  const DropFileState& state = DropFile();
  switch (kind) {
    case DropFileKind::kChainTxt:
      *formatter = ChainLine;
      *lines = 30;
      return true;
    case DropFileKind::kSfDoorsDat:
      *formatter = SfDoorsLine;
      *lines = state.line_count >= 33 && state.lines[33].length > 0 ? 39 : 32;
      return true;
    case DropFileKind::kDoorSys31:
      *formatter = DoorSysLine;
      *lines = 31;
      return true;
    case DropFileKind::kDoorSys52:
      *formatter = DoorSysLine;
      *lines = 52;
      return true;
    case DropFileKind::kDoorSysShort:
      *formatter = DoorSysShortLine;
      *lines = 5;
      return true;
    case DropFileKind::kTriBbsSys:
      *formatter = TriBbsLine;
      *lines = state.line_count < 20 ? state.line_count : 20;
      return true;
    default:
      return false;
  }
}

// The end written after line n of total: as read; none after a last line
// that had none; the file's usual end for lines it did not hold.
const char* LineEnd(int line, int total) {
  const DropFileState& state = DropFile();
  if (line <= state.line_count) {
    if (state.lines[line].end[0] != '\0') return state.lines[line].end;
    if (line == total) return "";
  }
  return state.usual_end;
}

// The whole text of a text kind as it is written back.
std::string TextKindContents(LineFormatter formatter, int total) {
  const DropFileState& state = DropFile();
  std::string contents;
  std::string text;
  for (int line = 1; line <= total; ++line) {
    if (formatter(line, &text)) {
      contents += text;
    } else if (line <= state.line_count) {
      contents.append(state.lines[line].text, state.lines[line].length);
    }
    contents += LineEnd(line, total);
  }
  return contents;
}

// The minutes the door gave beyond the time that passed: minutes left now,
// less those at start, plus the whole minutes since start.
int MinutesGranted() {
  const DropFileState& state = DropFile();
  const time_t elapsed = Now() - state.start_time;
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
    LineFormatter formatter = nullptr;
    int lines = 0;
    if (!TextKindLayout(kind, &formatter, &lines)) return WriteBackResult::kNothingToWrite;
    contents = TextKindContents(formatter, lines);
  }
  return ReplaceDropFileContents(DropFile().path, contents) ? WriteBackResult::kWritten : WriteBackResult::kFailed;
}

}  // namespace toolkit
