// The protocol menu, the driver's argument vector and the driver call.
// Reads SerialBps and SerialPort from DoorControl; runs DSZ through the
// toolkit's child-program operation.
#include "transfer/protocol.hpp"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "door_core/door_assert.hpp"
#include "toolkit/door_toolkit.hpp"

namespace transfer {
namespace {

// One protocol: its menu line and echo, and the words that make DSZ send
// with it. CRC and YModem-G are chosen by the receiver, so they share the
// words of XModem and YModem.
struct ProtocolEntry {
  const char* menu_line;
  const char* echo;
  const char* send_words[2];  // the second may be null
};

const ProtocolEntry kProtocols[] = {
    {"    [X] XModem\n\r", "XModem\n\r", {"sx", nullptr}},
    {"    [C] XModem/CRC\n\r", "XModem/CRC\n\r", {"sx", nullptr}},
    {"    [1] XModem/1K\n\r", "XModem/1K\n\r", {"sx", "-k"}},
    {"    [Y] YModem\n\r", "YModem\n\r", {"sb", nullptr}},
    {"    [G] YModem-G\n\r", "YModem-G\n\r", {"sb", nullptr}},
    {"    [Z] ZModem\n\r\n\r", "ZModem\n\r", {"sz", nullptr}},
};

// The keys of the menu, in protocol-code order.
constexpr const char* kProtocolKeys = "XC1YGZ";

// On a line that changes control characters (a host turning LF into CR LF)
// only ZModem, with every control character escaped, arrives intact: XModem
// and YModem send their blocks as they are. The menu then offers ZModem
// alone and says why.
constexpr const char* kZModemOnlyKeys = "Z";
constexpr const char* kOthersRefused = "    XModem and YModem cannot pass this BBS's line.\n\r\n\r";
// The word that has lrzsz's sz escape every control character.
constexpr const char* kEscapeControlWord = "-e";

// The program the door runs to send a file, found along PATH.
constexpr const char* kDriverName = "DSZ";

// Mode of the child-program call: wait for the driver to end.
constexpr int kSpawnWait = 0;

// The download under way, from the protocol menu to the driver's end: the
// door's end may cut it off anywhere, and its log line is then written by
// the exit hook.
struct DownloadUnderWay {
  bool active = false;
  char file_name[64] = {};
  int16_t protocol = -1;  // none chosen yet
  bool driver_run = false;
};
DownloadUnderWay under_way;

// The protocol's name (its echo without the line end), "none" before one is chosen.
std::string ProtocolName(int16_t protocol) {
  if (protocol < kXModem || protocol > kZModem) return "none";
  const char* echo = kProtocols[protocol].echo;
  return std::string(echo, std::strcspn(echo, "\n"));
}

// The download's line in the sysop's log: file, protocol and result, with
// why when it was not completed; the download is over.
void LogDownload(const char* result) {
  DoorLog("download %s protocol %s: %s", under_way.file_name, ProtocolName(under_way.protocol).c_str(), result);
  under_way = DownloadUnderWay{};
}

// Why the driver did not send the file, from its exit code.
std::string DriverFailure(int exit_code) {
  if (exit_code < 0) return "driver not started";
  return "driver exit code " + std::to_string(exit_code);
}

}  // namespace

void BeginDownload(const char* file_name) {
  under_way = DownloadUnderWay{};
  under_way.active = true;
  std::snprintf(under_way.file_name, sizeof under_way.file_name, "%s", file_name);
}

void LogDownloadCutOff() {
  if (!under_way.active) return;
  const char* reason = DoorEndingReason() != nullptr ? DoorEndingReason() : "door ended";
  const int exit_code = DoorLastChildExitCode();
  if (!under_way.driver_run) {
    LogDownload(("not completed (" + std::string(reason) + " at the protocol menu)").c_str());
  } else if (exit_code == 0) {
    LogDownload("sent");
  } else {
    LogDownload(("not completed (" + std::string(reason) + "; " + DriverFailure(exit_code) + ")").c_str());
  }
}

// The menu, the key, the echo: every protocol, or ZModem alone when
// transfers escape every control character.
int16_t ChooseProtocol() {
  DoorPrintf("Available file transfer protocols:\n\r");
  if (DoorControl.EscapeControl) {
    DoorPrintf("%s", kProtocols[kZModem].menu_line);
    DoorPrintf("%s", kOthersRefused);
  } else {
    for (const ProtocolEntry& protocol : kProtocols) DoorPrintf("%s", protocol.menu_line);
  }
  DoorPrintf("Please select a protocol: ");
  const char key = DoorGetAnswer(DoorControl.EscapeControl ? kZModemOnlyKeys : kProtocolKeys);
  int16_t code = 0;
  while (kProtocolKeys[code] != key) ++code;
  DoorPrintf("%s", kProtocols[code].echo);
  return code;
}

// Stores one argument and keeps the vector null-terminated.
void AddArgument(const char** papszArguments, int* pnCount, const char* pszNewArgument) {
  DOOR_ASSERT(papszArguments != NULL);
  DOOR_ASSERT(pnCount != NULL);
  DOOR_ASSERT(pszNewArgument != NULL);
  DOOR_ASSERT(*pnCount >= 0 && *pnCount < kArgumentSlots - 1);
  papszArguments[*pnCount] = pszNewArgument;
  ++*pnCount;
  papszArguments[*pnCount] = nullptr;
}

// DSZ port N restrict <send words> [-e] <file>.
int BuildDriverArguments(const char* pszFilename, int16_t protocol, int16_t serial_port, bool escape_control,
                         const char* (&arguments)[kArgumentSlots], char (&port_text)[8]) {
  DOOR_ASSERT(protocol >= kXModem && protocol <= kZModem);
  int count = 0;
  arguments[0] = nullptr;
  std::snprintf(port_text, sizeof port_text, "%d", serial_port + 1);
  AddArgument(arguments, &count, kDriverName);
  AddArgument(arguments, &count, "port");
  AddArgument(arguments, &count, port_text);
  AddArgument(arguments, &count, "restrict");
  for (const char* word : kProtocols[protocol].send_words) {
    if (word != nullptr) AddArgument(arguments, &count, word);
  }
  if (escape_control && protocol == kZModem) AddArgument(arguments, &count, kEscapeControlWord);
  AddArgument(arguments, &count, pszFilename);
  return count;
}

int TransferFile(const char* pszFilename, int16_t protocol) {
  DOOR_ASSERT(pszFilename != NULL);
  return SendThroughDriver(pszFilename, protocol) == TransferResult::kSent ? 1 : 0;
}

// Refuses in local mode; otherwise runs the driver and reads its exit code.
// Either way the download gets its log line.
TransferResult SendThroughDriver(const char* pszFilename, int16_t protocol) {
  DOOR_ASSERT(pszFilename != NULL);
  if (!under_way.active || std::strcmp(under_way.file_name, pszFilename) != 0) BeginDownload(pszFilename);
  under_way.protocol = protocol;
  if (DoorControl.SerialBps == 0) {
    DoorPrintf("Operating in local mode; file transfer not possible.\n\r");
    LogDownload("not completed (local mode)");
    return TransferResult::kNotCompleted;
  }
  const char* arguments[kArgumentSlots];
  char port_text[8];
  BuildDriverArguments(pszFilename, protocol, DoorControl.SerialPort, DoorControl.EscapeControl, arguments, port_text);
  DoorPrintf("Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r");
  under_way.driver_run = true;
  const int exit_code = DoorSpawnArgs(kSpawnWait, kDriverName, arguments, nullptr);
  LogDownload(exit_code == 0 ? "sent" : ("not completed (" + DriverFailure(exit_code) + ")").c_str());
  if (exit_code == kDriverNothingMoved) return TransferResult::kNothingMoved;
  return exit_code == 0 ? TransferResult::kSent : TransferResult::kNotCompleted;
}

}  // namespace transfer
