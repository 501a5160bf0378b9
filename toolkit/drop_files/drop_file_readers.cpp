// Readers of the line-numbered drop files whose lines are taken one for one:
// DORINFO, CHAIN.TXT, SFDOORS.DAT, CALLINFO.BBS and TRIBBS.SYS. Writes
// DoorControl and the drop-file state only.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/startup/door_control.hpp"

namespace toolkit {
namespace {

// Shorthand for line n of the file being read.
const char* Line(int line) { return DropText(line); }

// True when the file held line n.
bool HasLine(int line) { return line <= DropFile().line_count; }

// A first name and, when the second line is not blank, a blank and the last
// name; each part in name case and cut to part_capacity.
void TakeFullName(char* setting, size_t part_capacity, const char* first, const char* last) {
  TakeText(setting, part_capacity, first, true);
  if (IsBlank(last)) return;
  const size_t length = std::strlen(setting);
  setting[length] = ' ';
  TakeText(setting + length + 1, part_capacity, last, true);
}

// The serial port of a COM port number: number - 1.
int16_t PortFromNumber(const char* text) { return static_cast<int16_t>(ParseDecimal(text) - 1); }

// A "TRUE"/"FALSE" line: true when it begins with T.
bool TrueFalse(const char* text) { return BeginsWithLetter(text, 'T'); }

// A "Y"/"N" line: true when it begins with Y.
bool YesNo(const char* text) { return BeginsWithLetter(text, 'Y'); }

}  // namespace

bool ReadDorinfo(const TextFile& file) {
  if (!TakeLines(file, 12)) return false;
  DoorControlRecord& control = DoorControl;
  TakeText(control.BbsName, 39, Line(1), false);
  TakeFullName(control.SysopName, 19, Line(2), Line(3));
  control.SerialPort = PortFromComText(Line(4));
  control.SerialBps = control.SerialPort == -1 ? 0 : static_cast<uint32_t>(ParseDecimal(Line(5)));
  TakeFullName(control.UserName, 17, Line(7), Line(8));
  TakeText(control.UserLocation, 25, Line(9), true);
  control.AnsiMode = Line(10)[0] != '0';
  TakeNumber(&control.SecurityLevel, Line(11));
  TakeMinutes(&control.TimeLeft, Line(12));
  return true;
}

bool ReadChainTxt(const TextFile& file) {
  if (!TakeLines(file, 30)) return false;
  DoorControlRecord& control = DoorControl;
  TakeNumber(&control.UserNumber, Line(1));
  TakeText(control.UserAlias, 33, Line(2), true);
  TakeText(control.UserName, 33, Line(3), true);
  TakeText(control.CallSign, 10, Line(4), true);
  control.Sex = Line(6)[0];
  TakeText(control.LastCallDate, 8, Line(8), false);
  TakeNumber(&control.ScreenWidth, Line(9));
  TakeNumber(&control.ScreenLength, Line(10));
  TakeNumber(&control.SecurityLevel, Line(11));
  control.SysopFlag = ParseDecimal(Line(12)) != 0;
  control.CoSysopFlag = ParseDecimal(Line(13)) != 0;
  control.AnsiMode = ParseDecimal(Line(14)) != 0;
  // Seconds are held as a signed 16-bit number; a larger count stays at the
  // largest rather than turning negative.
  const int64_t seconds = std::clamp<int64_t>(ParseDecimal(Line(16)), -32768, 32767);
  control.TimeLeft = static_cast<int16_t>(seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60));
  TakeNumber(&control.SerialBps, Line(20));
  control.SerialPort = PortFromNumber(Line(21));
  TakeText(control.UserPassword, 13, Line(23), true);
  return true;
}

bool ReadSfDoorsDat(const TextFile& file) {
  if (!TakeLines(file, 32)) return false;
  DoorControlRecord& control = DoorControl;
  TakeNumber(&control.UserNumber, Line(1));
  TakeText(control.UserName, 35, Line(2), true);
  TakeText(control.UserPassword, 15, Line(3), true);
  TakeNumber(&control.SerialBps, Line(5));
  control.SerialPort = PortFromNumber(Line(6));
  TakeMinutes(&control.TimeLeft, Line(7));
  control.AnsiMode = TrueFalse(Line(10));
  TakeNumber(&control.SecurityLevel, Line(11));
  TakeNumber(&control.Uploads, Line(12));
  TakeNumber(&control.Downloads, Line(13));
  control.SfDoorsFlag17 = TrueFalse(Line(17));
  control.ErrorFreeConnection = TrueFalse(Line(21));
  TakeNumber(&control.SfDoorsNumber22, Line(22));
  TakeNumber(&control.SfDoorsNumber23, Line(23));
  TakeNumber(&control.NodeNumber, Line(24));
  TakeNumber(&control.KbDownloadedToday, Line(28));
  TakeNumber(&control.KbUploaded, Line(29));
  TakeNumber(&control.KbDownloaded, Line(30));
  TakeText(control.HomePhone, 15, Line(31), true);
  TakeText(control.UserLocation, 25, Line(32), true);
  if (HasLine(34)) control.RipMode = TrueFalse(Line(34));
  if (HasLine(35)) control.SfDoorsFlag35 = TrueFalse(Line(35));
  if (HasLine(37)) TakeNumber(&control.SerialIrq, Line(37));
  if (HasLine(38)) TakeNumber(&control.SerialAddress, Line(38));
  return true;
}

bool ReadCallInfoBbs(const TextFile& file) {
  if (!TakeLines(file, 31)) return false;
  DoorControlRecord& control = DoorControl;
  TakeText(control.UserName, 35, Line(1), true);
  TakeText(control.UserLocation, 25, Line(3), true);
  TakeNumber(&control.SecurityLevel, Line(4));
  TakeMinutes(&control.TimeLeft, Line(5));
  control.AnsiMode = !BeginsWithLetter(Line(6), 'M');
  TakeText(control.UserPassword, 15, Line(7), true);
  TakeText(control.HomePhone, 15, Line(17), true);
  TakeNumber(&control.ScreenLength, Line(23));
  control.SerialPort = PortFromComText(Line(29));
  TakeNumber(&control.SerialBps, Line(31));
  return true;
}

bool ReadTriBbsSys(const TextFile& file) {
  // Line 20 (RIP) is left out by some hosts; 19 lines are enough.
  if (!TakeLines(file, 19)) return false;
  DoorControlRecord& control = DoorControl;
  TakeNumber(&control.UserNumber, Line(1));
  TakeText(control.UserName, 33, Line(2), true);
  TakeText(control.UserPassword, 13, Line(3), false);
  TakeNumber(&control.SecurityLevel, Line(4));
  control.ExpertMode = YesNo(Line(5));
  control.AnsiMode = YesNo(Line(6));
  TakeMinutes(&control.TimeLeft, Line(7));
  TakeText(control.HomePhone, 15, Line(8), true);
  TakeText(control.UserLocation, 25, Line(9), true);
  TakeText(control.BirthDate, 8, Line(10), false);
  if (std::strlen(control.BirthDate) > 2) control.BirthDate[2] = '-';
  if (std::strlen(control.BirthDate) > 5) control.BirthDate[5] = '-';
  TakeNumber(&control.NodeNumber, Line(11));
  control.SerialPort = PortFromNumber(Line(12));
  control.ConnectBps = control.SerialPort == -1 ? 0 : static_cast<uint32_t>(ParseDecimal(Line(13)));
  TakeNumber(&control.SerialBps, Line(14));
  if (control.SerialBps == 0) control.SerialBps = control.ConnectBps;
  control.FlowControl = YesNo(Line(15)) ? 1 : 2;
  control.ErrorFreeConnection = YesNo(Line(16));
  TakeText(control.BbsName, 39, Line(17), true);
  TakeText(control.SysopName, 39, Line(18), true);
  TakeText(control.UserAlias, 33, Line(19), true);
  if (HasLine(20)) control.RipMode = YesNo(Line(20));
  return true;
}

}  // namespace toolkit
