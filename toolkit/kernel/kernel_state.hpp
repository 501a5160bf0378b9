// The kernel's state and the steps its files share: the key queue, the
// line's service, the timers, the sysop's keys and the child programs each
// live in a file of their own and meet here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/console/status_line.hpp"
#include "toolkit/screen/key_decoder.hpp"

namespace toolkit {

constexpr size_t kKeyQueueSize = 256;
constexpr long kDefaultInactivitySeconds = 300;

struct KernelState {
  KeyDecoder caller_keys;                 // the caller's key in progress
  KeyDecoder console_keys;                // the sysop's key in progress
  std::array<int, kKeyQueueSize> keys{};  // typed keys as 0-255, cursor keys as their codes
  size_t key_head = 0;
  size_t key_count = 0;
  char pending_request = 0;
  long start_seconds = 0;
  long time_allowed_seconds = 0;
  long last_key_seconds = 0;
  long inactivity_seconds = kDefaultInactivitySeconds;
  size_t time_warnings_given = 0;
  bool inactivity_warned = false;
  bool clear_warning_row = false;  // the caller answered the inactivity warning
  StatusPage status_page = StatusPage::kCaller;
  bool chat_requested = false;
  bool chatting = false;
  bool chat_ended = false;
  size_t noise_bytes = 0;           // bytes read in a row that brought no key
  long input_second_start_ms = -1;  // when the second of the input allowance began
  size_t input_second_bytes = 0;    // bytes read from the line in that second
  int last_child_exit_code = -1;    // of the child program that ended last (-1: none, or not started)
  bool stop_keys_live = false;      // a screen file is being sent: its pause and stop keys act during writes
  size_t keys_through_pause = 0;    // the keys queued up to and including the last pause key
};

// The kernel's one state (kernel.cpp).
extern KernelState kernel_state;

// key_queue.cpp: takes the bytes the caller typed into the input queue
// through the caller's key decoder.
void QueueCallerBytes(const uint8_t* bytes, int count);
// key_queue.cpp: feeds bytes that came now to a key decoder; hands on each
// key they complete.
void DecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, size_t count, void (*hand_on)(int key));
// key_queue.cpp: hands on the keys that time alone completes (a lone Esc).
void DeliverDueKeys();
// key_queue.cpp: the wait cut short to the moment a key in progress is due.
int WaitUntilKeyDue(int timeout_ms);

// line_service.cpp: sends what the door wrote, then reads what the line has
// now (waiting up to timeout_ms); carrier loss ends the door.
void ServeLine(int timeout_ms);
// line_service.cpp: ServeLine's read alone, within the input allowance.
void ReadCallerInput(int timeout_ms);
// line_service.cpp: drops a console whose terminal has gone.
void DropLostConsole();
// line_service.cpp: shows LocalScreen with the status line on the console.
void RenderConsole();

// timers.cpp: the inactivity clock starts again now, as at a key.
void RestartInactivityClock();
// timers.cpp: seconds until the time limit or the inactivity timeout ends the door.
long SecondsUntilATimerEnds();
// timers.cpp: ends the door when the time limit or the inactivity timeout is reached.
void EndWhenTimeIsUp();
// timers.cpp: the ends and the warnings of both timers.
void CheckTimers();

// sysop_keys.cpp: the sysop's chat, until the sysop ends it.
void RunChat();

}  // namespace toolkit
