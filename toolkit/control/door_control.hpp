// The toolkit's settings record, DoorControl, and LastError.
// Plain data only: filled by the command line, the drop file and the door,
// read by every part of the toolkit. Text fields are zero-terminated and
// sized one byte above their capacity.
#pragma once

#include <cstdint>

using DoorHook = void (*)();

// LastError codes.
enum : int {
  kErrorNone = 0,
  kErrorNoMemory = 1,
  kErrorNeedsAnsiOrAvatar = 2,
  kErrorInvalidParameter = 3,
  kErrorFileNotFound = 4,
};

struct DoorControlRecord {
  // Set by the door before DoorInit.
  char ProgramName[40];
  char ProgramVersion[40];
  DoorHook BeforeExitHook;
  DoorHook BeforeChatHook;
  DoorHook AfterChatHook;
  // The door's own lines at the end of --help (its files, where to read
  // more), each ended by a line feed; null for none.
  const char* HelpText;
  // Set by the door after DoorInit: shown on the sysop's key page of the status line.
  char StatusLineNotice[80];

  // Command line (and most of them the drop file as well).
  char ConfigFileName[80];
  bool LocalMode;
  uint32_t SerialBps;  // 0: local session
  int16_t SerialPort;  // 0 = COM1; -1 none
  uint16_t NodeNumber;
  int16_t MaxTime;
  uint16_t SerialAddress;
  uint8_t SerialIrq;
  bool NoFossil;
  bool NoFifo;
  char DropFilePath[60];
  bool DropFilePathTooLong;  // -D named a longer path; DropFilePath is then empty
  char UserName[36];
  int16_t TimeLeft;  // minutes
  int16_t SecurityLevel;
  char UserLocation[26];
  bool AnsiMode;
  char BbsName[40];
  int32_t SerialHandle;
  bool SilentMode;
  bool CommandLineSeen;
  uint8_t CommandLineSerial;  // bit 0: -B given, bit 1: -P given
  bool TelnetHandling;        // telnet work on an inherited handle (off by default; -TELNET)
  uint8_t CallerTerminal;     // toolkit::CallerTerminal: 0 CP437, 1 UTF-8, 2 detect (-TERMINAL, DINORO_TERMINAL)
  bool CallerTerminalGiven;   // -TERMINAL named it: the environment's setting is passed over
  bool EscapeControl;         // transfers escape every control character (-ESCAPECTRL, DINORO_ESCAPECTRL, or DETECT
                              // finding a line that turns LF into CR LF)
  bool SerialHandleGiven;     // SerialHandle names a descriptor (-HANDLE, or DOOR32.SYS line 2 >= 0)

  // Drop file.
  char SysopName[40];
  char UserAlias[36];
  char UserPassword[16];
  char HomePhone[16];
  char DataPhone[16];
  char LastCallDate[9];
  char BirthDate[9];
  char ExpirationDate[9];
  char LoginTime[6];
  char LastCallTime[6];
  char EventTime[6];
  char UserComment[80];
  char CallSign[11];
  char Sex;
  uint16_t UserNumber;
  int16_t ScreenWidth;
  int16_t ScreenLength;  // 23 by default
  bool PagePausing;      // on unless the drop file turns it off
  uint32_t ConnectBps;
  uint8_t FlowControl;  // 0 not given, 1 on, 2 off
  bool AvatarMode;
  bool RipMode;
  bool ExpertMode;
  bool ErrorFreeConnection;
  bool SysopFlag;
  bool CoSysopFlag;
  uint16_t TimesOn;
  uint16_t Uploads;
  uint16_t Downloads;
  uint32_t KbUploaded;
  uint32_t KbDownloaded;
  uint32_t KbDownloadedToday;
  uint16_t MessagesLeft;
  // SFDOORS.DAT values that only travel back to the BBS (lines 17, 35, 22, 23).
  bool SfDoorsFlag17;
  bool SfDoorsFlag35;
  int32_t SfDoorsNumber22;
  int32_t SfDoorsNumber23;
  // DOOR32.SYS as read (meaningful only when that file was read): comm type
  // (0 local, 1 serial, 2 telnet) and the descriptor of line 2 (-1 for none).
  int16_t Door32CommType;
  int32_t Door32Handle;
};

extern DoorControlRecord DoorControl;
extern int LastError;
