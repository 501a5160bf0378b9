// The sysop's keys on the console and the chat they start.
#include "toolkit/kernel/kernel.hpp"

#include "toolkit/control/door_control.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/screen/terminal_codes.hpp"

namespace toolkit {
namespace {

// Echoes a chat key on both screens: Enter starts a new line, backspace
// takes the last character back.
void EchoChatKey(char key) {
  if (key == '\r' || key == '\n') {
    DoorDisplay("\r\n", 2, true);
  } else if (key == '\b' || key == 127) {
    DoorDisplay("\b \b", 3, true);
  } else if (static_cast<uint8_t>(key) >= 32) {
    DoorDisplay(&key, 1, true);
  }
}

}  // namespace

// The sysop's chat: the screen is handed to the door's hooks before and
// after; both sides type lines that both see, until the sysop ends it (F1
// again or Esc). Keys typed during the chat never reach the door.
void RunChat() {
  kernel_state.chatting = true;
  kernel_state.chat_ended = false;
  if (DoorControl.BeforeChatHook != nullptr) DoorControl.BeforeChatHook();
  DoorDisplayString("The sysop would like to chat with you. (The sysop ends the chat.)\r\n\r\n");
  while (!kernel_state.chat_ended) {
    while (KeyWaiting()) EchoChatKey(TakeKey());
    if (!kernel_state.chat_ended) WaitForInput(1000);
  }
  kernel_state.chatting = false;
  FlushInput();
  if (DoorControl.AfterChatHook != nullptr) DoorControl.AfterChatHook();
}

void HandleConsoleKey(int key) {
  if (kernel_state.chatting && (key == kKeyF1 || key == kEscape)) {
    kernel_state.chat_ended = true;
    return;
  }
  switch (key) {
    case kKeyF1:
      // The chat starts once the console's keys are read: what the sysop
      // types behind F1 is the chat's first text, what was typed before is not.
      if (!kernel_state.chatting) {
        FlushInput();
        kernel_state.chat_requested = true;
      }
      return;
    case kKeyF1 + 1: EndDoor(2, true);
    case kKeyF1 + 2: EndDoor(5, false);
    case kKeyF1 + 4: AdjustTimeLeft(1); return;
    case kKeyF1 + 5: AdjustTimeLeft(-1); return;
    case kKeyF1 + 8:
      kernel_state.status_page =
          kernel_state.status_page == StatusPage::kCaller ? StatusPage::kSysopKeys : StatusPage::kCaller;
      return;
    default:
      // The sysop's typing counts as the caller's, as on a local keyboard,
      // the cursor keys too; the other function keys stay the sysop's.
      if (key > 0 && key < 256) QueueKey(static_cast<char>(key));
      if (IsCursorKey(key)) QueueCursorKey(key);
  }
}

void HandleConsoleBytes(const uint8_t* bytes, size_t count) {
  DecodeBytes(kernel_state.console_keys, bytes, count, HandleConsoleKey);
}

}  // namespace toolkit
