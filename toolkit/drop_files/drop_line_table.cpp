// The line tables of the text drop-file formats, and the rules of the lines
// that are more than a text, a number or a flag. Reads and writes DoorControl
// and reads the drop-file state.
#include "toolkit/drop_files/drop_line_table.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dos_names.hpp"
#include "toolkit/drop_files/drop_file.hpp"

namespace toolkit {
namespace {

using R = DoorControlRecord;
constexpr TextCase kName = TextCase::kName;
constexpr TextCase kKept = TextCase::kKept;
constexpr FlagWords kTrueFalse = FlagWords::kTrueFalse;
constexpr FlagWords kYesNo = FlagWords::kYesNo;
constexpr FlagWords kOneZero = FlagWords::kOneZero;

constexpr uint32_t kDoorSysYesRate = 19200;
constexpr uint32_t kDoor32NominalRemoteBps = 38400;
constexpr size_t kDorinfoSysopPart = 19;
constexpr size_t kDorinfoUserPart = 17;

// A decimal number.
std::string Decimal(long long value) { return std::to_string(value); }

// The serial port as a COM number: a number the setting could not hold is
// written back as the host wrote it, never as another port.
std::string ComNumber() {
  const int64_t held = DropFile().held_com_number;
  if (held != 0 && DoorControl.SerialPort == kLargestSerialPort) return Decimal(held);
  return Decimal(DoorControl.SerialPort + 1);
}

// A line holding a COM port number: serial port + 1.
void ReadComNumber(const char* text) { DoorControl.SerialPort = PortFromComNumber(ParseDecimal(text)); }
constexpr LineRule ComNumberLine(int line) { return {line, &ReadComNumber, &ComNumber}; }

// Minutes left, held within the signed 16-bit range.
void ReadMinutes(const char* text) { TakeMinutes(&DoorControl.TimeLeft, text); }
constexpr LineRule MinutesLine(int line) { return {line, &ReadMinutes, &WriteDecimal<&R::TimeLeft>}; }

// A "COMn" line: the serial port n - 1 (COM0 gives -1, none).
void ReadComText(const char* text) { DoorControl.SerialPort = PortFromComText(text); }

// A speed line that a port of -1 (none) turns into 0, local.
void ReadSpeedUnlessNoPort(const char* text) {
  DoorControl.SerialBps = DoorControl.SerialPort == -1 ? 0 : static_cast<uint32_t>(ParseDecimal(text));
}

// A last name appended to a first name taken from the line before: a blank
// and the name, in name case and cut to Part, unless the line is blank.
template <auto Member, size_t Part>
void AppendLastName(const char* text) {
  static_assert(Part * 2 + 1 <= FieldCapacity(Member), "the setting cannot hold both parts");
  if (IsBlank(text)) return;
  char* setting = DoorControl.*Member;
  const size_t length = std::strlen(setting);
  setting[length] = ' ';
  TakeText(std::span<char>(setting + length + 1, Part + 1), text, true);
}

// DORINFO line 10: ANSI off only when the line begins with "0".
void ReadDorinfoAnsi(const char* text) { DoorControl.AnsiMode = text[0] != '0'; }

constexpr LineRule kDorinfo[] = {
    {1, &SetText<&R::BbsName, 39, kKept>, nullptr},
    {2, &SetText<&R::SysopName, kDorinfoSysopPart, kName>, nullptr},
    {3, &AppendLastName<&R::SysopName, kDorinfoSysopPart>, nullptr},
    {4, &ReadComText, nullptr},
    {5, &ReadSpeedUnlessNoPort, nullptr},
    {7, &SetText<&R::UserName, kDorinfoUserPart, kName>, nullptr},
    {8, &AppendLastName<&R::UserName, kDorinfoUserPart>, nullptr},
    {9, &SetText<&R::UserLocation, 25, kName>, nullptr},
    {10, &ReadDorinfoAnsi, nullptr},
    {11, &SetNumber<&R::SecurityLevel>, nullptr},
    {12, &ReadMinutes, nullptr},
};

// CHAIN.TXT line 6: the sex, one character.
void ReadSex(const char* text) { DoorControl.Sex = text[0]; }
std::string WriteSex() { return DoorControl.Sex != '\0' ? std::string(1, DoorControl.Sex) : std::string(); }

// CHAIN.TXT line 15: whether the caller is remote.
std::string WriteRemote() { return FlagText(kOneZero, DoorControl.SerialBps != 0); }

// CHAIN.TXT line 16: seconds left. Seconds are held as a signed 16-bit
// number; a larger count stays at the largest rather than turning negative.
void ReadSecondsLeft(const char* text) {
  const int64_t seconds = std::clamp<int64_t>(ParseDecimal(text), -32768, 32767);
  DoorControl.TimeLeft = static_cast<int16_t>(seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60));
}
std::string WriteSecondsLeft() { return "    " + Decimal(DoorControl.TimeLeft * 60L) + ".00"; }

// CHAIN.TXT line 20: the speed, or "KB" for the local keyboard.
std::string WriteSpeedOrKeyboard() { return DoorControl.SerialBps != 0 ? Decimal(DoorControl.SerialBps) : "KB"; }

constexpr LineRule kChainTxt[] = {
    NumberLine<&R::UserNumber>(1),
    TextLine<&R::UserAlias, 33, kName>(2),
    TextLine<&R::UserName, 33, kName>(3),
    TextLine<&R::CallSign, 10, kName>(4),
    {6, &ReadSex, &WriteSex},
    TextLine<&R::LastCallDate, 8, kKept>(8),
    NumberLine<&R::ScreenWidth>(9),
    NumberLine<&R::ScreenLength>(10),
    NumberLine<&R::SecurityLevel>(11),
    FlagLine<&R::SysopFlag, kOneZero>(12),
    FlagLine<&R::CoSysopFlag, kOneZero>(13),
    FlagLine<&R::AnsiMode, kOneZero>(14),
    {15, nullptr, &WriteRemote},
    {16, &ReadSecondsLeft, &WriteSecondsLeft},
    {20, &SetNumber<&R::SerialBps>, &WriteSpeedOrKeyboard},
    ComNumberLine(21),
    TextLine<&R::UserPassword, 13, kName>(23),
};

constexpr LineRule kSfDoorsDat[] = {
    NumberLine<&R::UserNumber>(1),
    TextLine<&R::UserName, 35, kName>(2),
    TextLine<&R::UserPassword, 15, kName>(3),
    NumberLine<&R::SerialBps>(5),
    ComNumberLine(6),
    MinutesLine(7),
    FlagLine<&R::AnsiMode, kTrueFalse>(10),
    NumberLine<&R::SecurityLevel>(11),
    NumberLine<&R::Uploads>(12),
    NumberLine<&R::Downloads>(13),
    FlagLine<&R::SfDoorsFlag17, kTrueFalse>(17),
    FlagLine<&R::ErrorFreeConnection, kTrueFalse>(21),
    NumberLine<&R::SfDoorsNumber22>(22),
    NumberLine<&R::SfDoorsNumber23>(23),
    NumberLine<&R::NodeNumber>(24),
    NumberLine<&R::KbDownloadedToday>(28),
    NumberLine<&R::KbUploaded>(29),
    NumberLine<&R::KbDownloaded>(30),
    TextLine<&R::HomePhone, 15, kName>(31),
    TextLine<&R::UserLocation, 25, kName>(32),
    FlagLine<&R::RipMode, kTrueFalse>(34),
    FlagLine<&R::SfDoorsFlag35, kTrueFalse>(35),
    NumberLine<&R::SerialIrq>(37),
    NumberLine<&R::SerialAddress>(38),
};

// DOOR.SYS line 1: "COMn:", or "COM0:" when local.
std::string WriteComPort() { return DoorControl.SerialBps != 0 ? "COM" + ComNumber() + ":" : "COM0:"; }

// DOOR.SYS line 5 sets the connection speed: N the rate of line 2, Y 19200,
// else its own number; none when line 1 named COM0. The form is kept for the
// write-back.
void ReadRateForm(const char* line5) {
  const char* text = line5;
  while (*text == ' ' || *text == '\t') ++text;
  DoorSysRateForm& form = DropFile().door_sys_rate_form;
  uint32_t rate = 0;
  if (BeginsWithLetter(text, 'N')) {
    form = DoorSysRateForm::kNo;
    rate = static_cast<uint32_t>(ParseDecimal(DropText(2)));
  } else if (BeginsWithLetter(text, 'Y')) {
    form = DoorSysRateForm::kYes;
    rate = kDoorSysYesRate;
  } else {
    form = DoorSysRateForm::kNumber;
    rate = static_cast<uint32_t>(ParseDecimal(line5));
  }
  DoorControl.SerialBps = DoorControl.SerialPort == -1 ? 0 : rate;
}

// DOOR.SYS line 5 in the form it was read in.
std::string WriteRateForm() {
  switch (DropFile().door_sys_rate_form) {
    case DoorSysRateForm::kNo: return "N";
    case DoorSysRateForm::kYes: return "Y";
    case DoorSysRateForm::kNumber: break;
  }
  return Decimal(DoorControl.SerialBps);
}

// A text setting written back in upper case.
template <auto Member>
std::string WriteUpper() {
  return platform::UpperCase(DoorControl.*Member);
}

// DOOR.SYS line 18: seconds left.
std::string WriteSeconds() { return Decimal(DoorControl.TimeLeft * 60L); }

// DOOR.SYS line 20: "RIP" gives RIP and ANSI, a G ANSI alone, else neither.
void ReadGraphics(const char* text) {
  const bool rip = platform::EqualIgnoringCase(text, "RIP");
  DoorControl.RipMode = rip;
  DoorControl.AnsiMode = rip || BeginsWithLetter(text, 'G');
}
std::string WriteGraphics() { return DoorControl.RipMode ? "RIP" : (DoorControl.AnsiMode ? "GR" : "NG"); }

constexpr LineRule kDoorSys[] = {
    {1, &ReadComText, &WriteComPort},
    {2, &SetNumber<&R::ConnectBps>, nullptr},
    NumberLine<&R::NodeNumber>(4),
    {5, &ReadRateForm, &WriteRateForm},
    {10, &SetText<&R::UserName, 35, kName>, &WriteUpper<&R::UserName>},
    TextLine<&R::UserLocation, 25, kKept>(11),
    TextLine<&R::HomePhone, 15, kName>(12),
    TextLine<&R::DataPhone, 15, kName>(13),
    TextLine<&R::UserPassword, 15, kKept>(14),
    NumberLine<&R::SecurityLevel>(15),
    NumberLine<&R::TimesOn>(16),
    TextLine<&R::LastCallDate, 8, kName>(17),
    {18, nullptr, &WriteSeconds},
    MinutesLine(19),
    {20, &ReadGraphics, &WriteGraphics},
    NumberLine<&R::ScreenLength>(21),
    TextLine<&R::ExpirationDate, 8, kName>(25),
    NumberLine<&R::UserNumber>(26),
    NumberLine<&R::Uploads>(28),
    NumberLine<&R::Downloads>(29),
    NumberLine<&R::KbDownloadedToday>(30),
    TextLine<&R::BirthDate, 8, kKept>(32),
    TextLine<&R::SysopName, 39, kName>(35),
    {36, &SetText<&R::UserAlias, 35, kName>, &WriteUpper<&R::UserAlias>},
    TextLine<&R::EventTime, 5, kKept>(37),
    FlagLine<&R::ErrorFreeConnection, kYesNo>(38),
    TextLine<&R::LoginTime, 5, kKept>(44),
    TextLine<&R::LastCallTime, 5, kKept>(45),
    NumberLine<&R::KbUploaded>(48),
    NumberLine<&R::KbDownloaded>(49),
    TextLine<&R::UserComment, 79, kKept>(50),
    NumberLine<&R::MessagesLeft>(52),
};

// The short form's line 2: the port's digit, 1 for COM1; -1 when local.
void ReadPortDigit(const char* text) {
  const char digit = text[0];
  DoorControl.SerialPort = std::isdigit(static_cast<unsigned char>(digit)) ? SerialPortOfComNumber(digit - '0') : -1;
}
std::string WritePortDigit() { return DoorControl.SerialBps != 0 ? ComNumber() : "-1"; }

// The short form's line 5: "G" for graphics, else "M".
void ReadGraphicsLetter(const char* text) { DoorControl.AnsiMode = BeginsWithLetter(text, 'G'); }
std::string WriteGraphicsLetter() { return DoorControl.AnsiMode ? "G" : "M"; }

constexpr LineRule kDoorSysShort[] = {
    TextLine<&R::UserName, 35, kName>(1),
    {2, &ReadPortDigit, &WritePortDigit},
    {3, &ReadSpeedUnlessNoPort, &WriteDecimal<&R::SerialBps>},
    MinutesLine(4),
    {5, &ReadGraphicsLetter, &WriteGraphicsLetter},
};

// CALLINFO.BBS line 6: ANSI off only for "M" (monochrome).
void ReadMonochrome(const char* text) { DoorControl.AnsiMode = !BeginsWithLetter(text, 'M'); }

constexpr LineRule kCallInfoBbs[] = {
    {1, &SetText<&R::UserName, 35, kName>, nullptr},
    {3, &SetText<&R::UserLocation, 25, kName>, nullptr},
    {4, &SetNumber<&R::SecurityLevel>, nullptr},
    {5, &ReadMinutes, nullptr},
    {6, &ReadMonochrome, nullptr},
    {7, &SetText<&R::UserPassword, 15, kName>, nullptr},
    {17, &SetText<&R::HomePhone, 15, kName>, nullptr},
    {23, &SetNumber<&R::ScreenLength>, nullptr},
    {29, &ReadComText, nullptr},
    {31, &SetNumber<&R::SerialBps>, nullptr},
};

// A date whose separators at positions 3 and 6 are put as given.
std::string WithSeparators(const char* date, char separator) {
  std::string text = date;
  if (text.size() > 2) text[2] = separator;
  if (text.size() > 5) text[5] = separator;
  return text;
}

// TRIBBS.SYS line 10: the birth date, held with "-" and written with "/".
void ReadSlashedDate(const char* text) {
  SetText<&R::BirthDate, 8, kKept>(text);
  std::strcpy(DoorControl.BirthDate, WithSeparators(DoorControl.BirthDate, '-').c_str());
}
std::string WriteSlashedDate() { return WithSeparators(DoorControl.BirthDate, '/'); }

// TRIBBS.SYS line 13: the modem's speed; none when there is no port.
void ReadConnectSpeed(const char* text) {
  DoorControl.ConnectBps = DoorControl.SerialPort == -1 ? 0 : static_cast<uint32_t>(ParseDecimal(text));
}

// TRIBBS.SYS line 14: the speed, or the modem's when it says 0.
void ReadSpeedElseConnect(const char* text) {
  TakeNumber(&DoorControl.SerialBps, text);
  if (DoorControl.SerialBps == 0) DoorControl.SerialBps = DoorControl.ConnectBps;
}

// TRIBBS.SYS line 15: hardware flow control, 1 on or 2 off.
void ReadFlowControl(const char* text) { DoorControl.FlowControl = FlagOn(kYesNo, text) ? 1 : 2; }
std::string WriteFlowControl() { return FlagText(kYesNo, DoorControl.FlowControl == 1); }

constexpr LineRule kTriBbsSys[] = {
    NumberLine<&R::UserNumber>(1),
    TextLine<&R::UserName, 33, kName>(2),
    TextLine<&R::UserPassword, 13, kKept>(3),
    NumberLine<&R::SecurityLevel>(4),
    FlagLine<&R::ExpertMode, kYesNo>(5),
    FlagLine<&R::AnsiMode, kYesNo>(6),
    MinutesLine(7),
    TextLine<&R::HomePhone, 15, kName>(8),
    TextLine<&R::UserLocation, 25, kName>(9),
    {10, &ReadSlashedDate, &WriteSlashedDate},
    NumberLine<&R::NodeNumber>(11),
    ComNumberLine(12),
    {13, &ReadConnectSpeed, &WriteDecimal<&R::ConnectBps>},
    {14, &ReadSpeedElseConnect, &WriteDecimal<&R::SerialBps>},
    {15, &ReadFlowControl, &WriteFlowControl},
    FlagLine<&R::ErrorFreeConnection, kYesNo>(16),
    TextLine<&R::BbsName, 39, kName>(17),
    TextLine<&R::SysopName, 39, kName>(18),
    TextLine<&R::UserAlias, 33, kName>(19),
    FlagLine<&R::RipMode, kYesNo>(20),
};

// DOOR32.SYS line 2: the line's descriptor, taken over when there is one.
void ReadDoor32Handle(const char* text) {
  DoorControlRecord& control = DoorControl;
  TakeNumber(&control.Door32Handle, text);
  if (control.Door32Handle >= 0) {
    control.SerialHandle = control.Door32Handle;
    control.SerialHandleGiven = true;
  }
}

// DOOR32.SYS line 3: the speed; 0 for a local session, a nominal speed for a
// remote one that gives none.
void ReadDoor32Speed(const char* text) {
  DoorControlRecord& control = DoorControl;
  const uint32_t baud = static_cast<uint32_t>(ParseDecimal(text));
  const bool local = control.Door32CommType == 0 && control.Door32Handle < 0;
  control.SerialBps = local ? 0 : (baud != 0 ? baud : kDoor32NominalRemoteBps);
}

// DOOR32.SYS line 10: the graphics modes by the emulation number: 0 plain,
// 1 ANSI, 2 AVATAR, 3 RIP; anything else (4 is an ANSI superset) counts as ANSI.
void ReadEmulation(const char* text) {
  const int64_t emulation = ParseDecimal(text);
  DoorControlRecord& control = DoorControl;
  control.AnsiMode = emulation != 0;
  control.AvatarMode = emulation == 2;
  control.RipMode = emulation == 3;
}

constexpr LineRule kDoor32Sys[] = {
    {1, &SetNumber<&R::Door32CommType>, nullptr},
    {2, &ReadDoor32Handle, nullptr},
    {3, &ReadDoor32Speed, nullptr},
    {5, &SetNumber<&R::UserNumber>, nullptr},
    {6, &SetText<&R::UserName, 35, kKept>, nullptr},
    {7, &SetText<&R::UserAlias, 35, kKept>, nullptr},
    {8, &SetNumber<&R::SecurityLevel>, nullptr},
    // Minutes, as the format says; a count beyond 16 bits stays at the largest.
    {9, &ReadMinutes, nullptr},
    {10, &ReadEmulation, nullptr},
    {11, &SetNumber<&R::NodeNumber>, nullptr},
};

}  // namespace

std::span<const LineRule> LineRules(LineTable table) {
  switch (table) {
    case LineTable::kDorinfo: return kDorinfo;
    case LineTable::kChainTxt: return kChainTxt;
    case LineTable::kSfDoorsDat: return kSfDoorsDat;
    case LineTable::kDoorSys: return kDoorSys;
    case LineTable::kDoorSysShort: return kDoorSysShort;
    case LineTable::kCallInfoBbs: return kCallInfoBbs;
    case LineTable::kTriBbsSys: return kTriBbsSys;
    case LineTable::kDoor32Sys: return kDoor32Sys;
  }
  return {};
}

void ReadByTable(LineTable table) {
  const int held = DropFile().line_count;
  for (const LineRule& rule : LineRules(table)) {
    if (rule.read != nullptr && rule.line <= held) rule.read(DropText(rule.line));
  }
}

bool WrittenLine(LineTable table, int line, std::string* text) {
  for (const LineRule& rule : LineRules(table)) {
    if (rule.line == line && rule.write != nullptr) {
      *text = rule.write();
      return true;
    }
  }
  return false;
}

bool FlagOn(FlagWords words, const char* text) {
  switch (words) {
    case FlagWords::kTrueFalse: return BeginsWithLetter(text, 'T');
    case FlagWords::kYesNo: return BeginsWithLetter(text, 'Y');
    case FlagWords::kOneZero: return ParseDecimal(text) != 0;
  }
  return false;
}

std::string FlagText(FlagWords words, bool flag) {
  switch (words) {
    case FlagWords::kTrueFalse: return flag ? "TRUE" : "FALSE";
    case FlagWords::kYesNo: return flag ? "Y" : "N";
    case FlagWords::kOneZero: return flag ? "1" : "0";
  }
  return {};
}

}  // namespace toolkit
