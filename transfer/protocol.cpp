// The protocol menu, the driver's argument vector and the driver call.
// Reads SerialBps and SerialPort from DoorControl; runs DSZ through the
// toolkit's child-program operation.
#include "transfer/protocol.hpp"

#include <cstddef>
#include <cstdio>
#include <cstring>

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

// The program the door runs to send a file, found along PATH.
constexpr const char* kDriverName = "DSZ";

// Mode of the child-program call: wait for the driver to end.
constexpr int kSpawnWait = 0;

// The download's line in the sysop's log: file, protocol (its echo without
// the line end) and result.
void LogDownload(const char* file_name, int16_t protocol, int sent) {
  const char* echo = kProtocols[protocol].echo;
  DoorLog("download %s protocol %.*s: %s", file_name, static_cast<int>(std::strcspn(echo, "\n")), echo,
          sent == 1 ? "sent" : "not completed");
}

}  // namespace

// The menu, the key, the echo.
int16_t ChooseProtocol() {
  DoorPrintf("Available file transfer protocols:\n\r");
  for (const ProtocolEntry& protocol : kProtocols) DoorPrintf("%s", protocol.menu_line);
  DoorPrintf("Please select a protocol: ");
  const char key = DoorGetAnswer(kProtocolKeys);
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

// DSZ port N restrict <send words> <file>.
int BuildDriverArguments(const char* pszFilename, int16_t protocol, int16_t serial_port,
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
  AddArgument(arguments, &count, pszFilename);
  return count;
}

// Refuses in local mode; otherwise runs the driver and reads its exit code.
int TransferFile(const char* pszFilename, int16_t protocol) {
  DOOR_ASSERT(pszFilename != NULL);
  return SendThroughDriver(pszFilename, protocol) == TransferResult::kSent ? 1 : 0;
}

TransferResult SendThroughDriver(const char* pszFilename, int16_t protocol) {
  DOOR_ASSERT(pszFilename != NULL);
  if (DoorControl.SerialBps == 0) {
    DoorPrintf("Operating in local mode; file transfer not possible.\n\r");
    return TransferResult::kNotCompleted;
  }
  const char* arguments[kArgumentSlots];
  char port_text[8];
  BuildDriverArguments(pszFilename, protocol, DoorControl.SerialPort, arguments, port_text);
  DoorPrintf("Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r");
  const int exit_code = DoorSpawnArgs(kSpawnWait, kDriverName, arguments, nullptr);
  const int sent = exit_code == 0 ? 1 : 0;
  LogDownload(pszFilename, protocol, sent);
  if (exit_code == kDriverNothingMoved) return TransferResult::kNothingMoved;
  return sent == 1 ? TransferResult::kSent : TransferResult::kNotCompleted;
}

}  // namespace transfer
