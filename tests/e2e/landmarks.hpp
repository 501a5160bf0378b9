// The bytes the end-to-end tests wait for: landmarks of the door's screens
// that tell a step has come to its end.
#pragma once

namespace e2e {

// The last bytes of the main screen: the Help hint's word in bright green.
inline constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
// The prompt that waits for Enter (after the title and a restaurant's screen).
inline constexpr char kEnterPrompt[] = "[ENTER]";
// Where the title screen's Enter prompt stands: the title file has been sent.
inline constexpr char kEnterPromptPlace[] = "\x1b[23;72H";
// The title of the list window to pick a restaurant from.
inline constexpr char kPickerTitle[] = "Please Pick One";
// The download's question for the transfer protocol.
inline constexpr char kProtocolQuestion[] = "Please select a protocol: ";
// What the door says once an XModem or YModem sender waits for the receiver.
inline constexpr char kBeginTransfer[] = "Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r";
// A Zmodem sender's first header (ZRQINIT): the transfer has begun.
inline constexpr char kZmodemRequest[] =
    "**\x18"
    "B00";
// The door's message after a download the receiver completed.
inline constexpr char kTransferDone[] = "File transfer successful.";
// The door's goodbye, on its way back to the BBS.
inline constexpr char kReturningToBbs[] = "Returning to BBS";

}  // namespace e2e
