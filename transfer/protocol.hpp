// The protocol menu and the call of the protocol driver DSZ for one file.
// The driver is found along PATH and talks to the caller itself; the door
// looks only at its exit code.
#pragma once

#include <cstdint>

namespace transfer {

// Protocol codes, in the order of the menu.
enum TransferProtocol : int16_t {
  kXModem = 0,
  kXModemCrc = 1,
  kXModem1K = 2,
  kYModem = 3,
  kYModemG = 4,
  kZModem = 5,
};

// How a send through the driver ended.
enum class TransferResult {
  kSent,
  kNotCompleted,
  // The driver ended the transfer because nothing moved on the line, either
  // way, for the door's inactivity timeout: the caller's receiver may still
  // be waiting.
  kNothingMoved,
};

// The driver's exit code for a transfer it ended because nothing moved.
constexpr int kDriverNothingMoved = 124;

// Slots of the driver's argument vector, the closing null included.
constexpr int kArgumentSlots = 10;

// Shows the protocol menu, waits for one of X C 1 Y G Z (either case),
// echoes the protocol's name and returns its code. When transfers escape
// every control character (DoorControl.EscapeControl) the menu holds ZModem
// alone, with a line saying why the others are not offered, and takes Z only.
int16_t ChooseProtocol();

// Notes the file a download is to send, before its protocol menu, so that a
// download the door's end cuts off (a hang-up, a signal, the time limit)
// still gets its log line.
void BeginDownload(const char* file_name);

// The exit hook's part: the log line of a download the door's end cut off,
// "not completed" with why (the ending's reason, at the protocol menu or
// with the driver's exit code), or "sent" when the driver had sent the file
// before; nothing when no download was under way.
void LogDownloadCutOff();

// Sends the file with the protocol through DSZ on the caller's port and
// writes the download's log line ("sent", or "not completed" with why).
// 1 when the driver reports the file sent, 0 otherwise; in local mode the
// driver is never run. A null file name is a programming error.
[[nodiscard]] int TransferFile(const char* pszFilename, int16_t protocol);

// TransferFile, telling a transfer in which nothing moved apart.
TransferResult SendThroughDriver(const char* file_name, int16_t protocol);

// Appends the string (not copied) to the argument vector at slot *pnCount,
// counts it, and closes the vector with a null slot. Null arguments, or a
// vector without room, are programming errors.
void AddArgument(const char** papszArguments, int* pnCount, const char* pszNewArgument);

// Fills the vector for sending the file: DSZ port N restrict <send words>
// <file>, N being the serial port plus one, with "-e" before the file for
// ZModem when escape_control asks for every control character escaped; the
// port text goes to port_text. Returns the argument count.
int BuildDriverArguments(const char* pszFilename, int16_t protocol, int16_t serial_port, bool escape_control,
                         const char* (&arguments)[kArgumentSlots], char (&port_text)[8]);

}  // namespace transfer
