// The DOOR.SYS reader: the standard form (31 lines, or 52 with every line of
// its tail) and the 5-line short form. Writes DoorControl and the drop-file
// state only.
#include <cctype>
#include <cstring>

#include "toolkit/drop_files/drop_file_readers.hpp"
#include "toolkit/startup/door_control.hpp"

namespace toolkit {
namespace {

constexpr int kRequiredLines = 31;
constexpr size_t kLine23Capacity = 79;

// Shorthand for line n of the file being read.
const char* Line(int line) { return DropText(line); }

// True when the file held line n.
bool HasLine(int line) { return line <= DropFile().line_count; }

// True when line 1 names a port the standard way: "COM" in any case, a port
// number of any length and a colon (COM1:, com1:, COM10:), or the same
// without the colon in a file long enough to be the standard form (some
// hosts leave it out). A short form's line 1 is the caller's name.
bool IsStandardForm(const TextFile& file) {
  const char* first = file.lines[0].text;
  if (!BeginsWithLetter(first, 'C') || !BeginsWithLetter(first + 1, 'O') || !BeginsWithLetter(first + 2, 'M')) {
    return false;
  }
  const char* after_number = first + 3;
  while (std::isdigit(static_cast<unsigned char>(*after_number))) ++after_number;
  if (after_number == first + 3) return false;
  if (*after_number == ':') return true;
  return *after_number == '\0' && file.lines.size() >= static_cast<size_t>(kRequiredLines);
}

// Copies the physical lines into the state as DOOR.SYS numbers them: line 23
// cut to 79 characters, and before line 24 every line holding a comma (the
// rest of a list that ran over several lines) left out. Returns the count.
int TakeStandardLines(const TextFile& file) {
  DropFileState& state = DropFile();
  std::strcpy(state.usual_end, file.usual_end);
  int line = 0;
  for (size_t physical = 0; physical < file.lines.size() && line < kDropLineLimit; ++physical) {
    const DropLine& read = file.lines[physical];
    if (line == 23 && std::strchr(read.text, ',') != nullptr) continue;
    state.lines[++line] = read;
    if (line == 23 && read.length > kLine23Capacity) {
      state.lines[line].length = kLine23Capacity;
      state.lines[line].text[kLine23Capacity] = '\0';
    }
  }
  state.line_count = line;
  return line;
}

// The connection speed by line 5: N the rate of line 2, Y 19200, else its number.
uint32_t TakeRateForm(const char* line2, const char* line5) {
  const char* text = line5;
  while (*text == ' ' || *text == '\t') ++text;
  DropFileState& state = DropFile();
  if (BeginsWithLetter(text, 'N')) {
    state.door_sys_rate_form = DoorSysRateForm::kNo;
    return static_cast<uint32_t>(ParseDecimal(line2));
  }
  if (BeginsWithLetter(text, 'Y')) {
    state.door_sys_rate_form = DoorSysRateForm::kYes;
    return 19200;
  }
  state.door_sys_rate_form = DoorSysRateForm::kNumber;
  return static_cast<uint32_t>(ParseDecimal(line5));
}

// Graphics by line 20: "RIP" gives RIP and ANSI, a G ANSI alone, else neither.
void TakeGraphics(const char* text) {
  char upper[4] = {};
  size_t length = 0;
  for (; text[length] != '\0' && length < 3; ++length) {
    upper[length] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[length])));
  }
  const bool rip = text[length] == '\0' && std::strcmp(upper, "RIP") == 0;
  DoorControl.RipMode = rip;
  DoorControl.AnsiMode = rip || upper[0] == 'G';
}

// The lines 32 to 52, as far as the file holds them.
void TakeTail() {
  DoorControlRecord& control = DoorControl;
  if (HasLine(32)) TakeText(control.BirthDate, 8, Line(32), false);
  if (HasLine(35)) TakeText(control.SysopName, 39, Line(35), true);
  if (HasLine(36)) TakeText(control.UserAlias, 35, Line(36), true);
  if (HasLine(37)) TakeText(control.EventTime, 5, Line(37), false);
  if (HasLine(38)) control.ErrorFreeConnection = BeginsWithLetter(Line(38), 'Y');
  if (HasLine(44)) TakeText(control.LoginTime, 5, Line(44), false);
  if (HasLine(45)) TakeText(control.LastCallTime, 5, Line(45), false);
  if (HasLine(48)) TakeNumber(&control.KbUploaded, Line(48));
  if (HasLine(49)) TakeNumber(&control.KbDownloaded, Line(49));
  if (HasLine(50)) TakeText(control.UserComment, 79, Line(50), false);
  if (HasLine(52)) TakeNumber(&control.MessagesLeft, Line(52));
}

// The standard form; the kind read, or none when it has fewer than 31 lines.
DropFileKind ReadStandardForm(const TextFile& file) {
  if (TakeStandardLines(file) < kRequiredLines) return DropFileKind::kNone;
  DoorControlRecord& control = DoorControl;
  control.SerialPort = PortFromComText(Line(1));
  TakeNumber(&control.ConnectBps, Line(2));
  TakeNumber(&control.NodeNumber, Line(4));
  control.SerialBps = TakeRateForm(Line(2), Line(5));
  if (control.SerialPort == -1) control.SerialBps = 0;
  TakeText(control.UserName, 35, Line(10), true);
  TakeText(control.UserLocation, 25, Line(11), false);
  TakeText(control.HomePhone, 15, Line(12), true);
  TakeText(control.DataPhone, 15, Line(13), true);
  TakeText(control.UserPassword, 15, Line(14), false);
  TakeNumber(&control.SecurityLevel, Line(15));
  TakeNumber(&control.TimesOn, Line(16));
  TakeText(control.LastCallDate, 8, Line(17), true);
  TakeMinutes(&control.TimeLeft, Line(19));
  TakeGraphics(Line(20));
  TakeNumber(&control.ScreenLength, Line(21));
  TakeText(control.ExpirationDate, 8, Line(25), true);
  TakeNumber(&control.UserNumber, Line(26));
  TakeNumber(&control.Uploads, Line(28));
  TakeNumber(&control.Downloads, Line(29));
  TakeNumber(&control.KbDownloadedToday, Line(30));
  TakeTail();
  return HasLine(52) ? DropFileKind::kDoorSys52 : DropFileKind::kDoorSys31;
}

// The short form of 5 lines; the kind read, or none.
DropFileKind ReadShortForm(const TextFile& file) {
  if (!TakeLines(file, 5)) return DropFileKind::kNone;
  DoorControlRecord& control = DoorControl;
  TakeText(control.UserName, 35, Line(1), true);
  const char port_digit = Line(2)[0];
  control.SerialPort = std::isdigit(static_cast<unsigned char>(port_digit)) ? static_cast<int16_t>(port_digit - '1') : -1;
  control.SerialBps = control.SerialPort == -1 ? 0 : static_cast<uint32_t>(ParseDecimal(Line(3)));
  TakeMinutes(&control.TimeLeft, Line(4));
  control.AnsiMode = BeginsWithLetter(Line(5), 'G');
  return DropFileKind::kDoorSysShort;
}

}  // namespace

DropFileKind ReadDoorSys(const TextFile& file) {
  if (file.lines.empty()) return DropFileKind::kNone;
  return IsStandardForm(file) ? ReadStandardForm(file) : ReadShortForm(file);
}

}  // namespace toolkit
