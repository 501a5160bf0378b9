// The input queue: the caller's and the console's key decoders feed it, the
// door takes keys from it; a pause or stop request is noted on the way in.
#include "toolkit/kernel/kernel.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "toolkit/kernel/kernel_state.hpp"

namespace toolkit {
namespace {

// Queues a key the caller typed. Cursor keys go in as their codes, never as
// Esc, and without counting as activity (only typed keys keep the call
// alive); function keys are dropped.
void QueueCallerKey(int key) {
  if (key > 0 && key < 256) QueueKey(static_cast<char>(key));
  if (IsCursorKey(key)) QueueCursorKey(key);
}

// Puts a key at the queue's end; a full queue keeps its oldest keys.
void Enqueue(int key) {
  if (kernel_state.key_count == kKeyQueueSize) return;  // typed far ahead: the oldest keys stay
  kernel_state.keys[(kernel_state.key_head + kernel_state.key_count) % kKeyQueueSize] = key;
  ++kernel_state.key_count;
}

}  // namespace

// Feeds bytes that came now to a key decoder; hands on each key they complete.
void DecodeBytes(KeyDecoder& decoder, const uint8_t* bytes, size_t count, void (*hand_on)(int key)) {
  const long now = platform::TimerMs();
  for (size_t i = 0; i < count; ++i) {
    const DecodedKeys decoded = decoder.Feed(bytes[i], now);
    for (size_t k = 0; k < decoded.count; ++k) hand_on(decoded.keys[k]);
  }
}

// Takes the bytes the caller typed into the input queue, through the
// caller's key decoder: a key split across reads is one key, the LF of a
// CR LF Enter is dropped (one Enter never answers two questions), NUL bytes
// carry no key.
void QueueCallerBytes(const uint8_t* bytes, int count) {
  DecodeBytes(kernel_state.caller_keys, bytes, static_cast<size_t>(count), QueueCallerKey);
}

// Hands on the keys that time alone completes: an Esc with nothing after it.
void DeliverDueKeys() {
  const long now = platform::TimerMs();
  if (int key = kernel_state.caller_keys.TakeDueKey(now)) QueueCallerKey(key);
  if (int key = kernel_state.console_keys.TakeDueKey(now)) HandleConsoleKey(key);
}

// The wait cut short to the moment a key in progress is due, so a lone Esc
// arrives once its escape time has passed.
int WaitUntilKeyDue(int timeout_ms) {
  const long now = platform::TimerMs();
  for (const KeyDecoder* decoder : {&kernel_state.caller_keys, &kernel_state.console_keys}) {
    const long due = decoder->MsUntilDue(now);
    if (due >= 0 && due < timeout_ms) timeout_ms = static_cast<int>(due);
  }
  return timeout_ms;
}

bool IsStopKey(char key) {
  constexpr char kControlC = 3;
  constexpr char kControlK = 11;
  constexpr char kControlX = 24;
  return (key | 0x20) == 's' || key == kControlC || key == kControlK || key == kControlX;
}

void QueueKey(char key) {
  if (IsStopKey(key)) kernel_state.pending_request = 's';
  kernel_state.last_key_seconds = platform::TimerSeconds();
  if (kernel_state.inactivity_warned) kernel_state.clear_warning_row = true;
  kernel_state.inactivity_warned = false;
  Enqueue(static_cast<unsigned char>(key));
  if ((key | 0x20) == 'p') {
    kernel_state.pending_request = 'p';
    kernel_state.keys_through_pause = kernel_state.key_count;
  }
}

void QueueCursorKey(int key) { Enqueue(key); }

bool KeyWaiting() { return kernel_state.key_count > 0; }

void DropKeysThroughPause() {
  const size_t dropped = std::min(kernel_state.keys_through_pause, kernel_state.key_count);
  kernel_state.key_head = (kernel_state.key_head + dropped) % kKeyQueueSize;
  kernel_state.key_count -= dropped;
  kernel_state.keys_through_pause = 0;
}

int TakeAnyKey() {
  if (kernel_state.key_count == 0) return 0;
  const int key = kernel_state.keys[kernel_state.key_head];
  kernel_state.key_head = (kernel_state.key_head + 1) % kKeyQueueSize;
  --kernel_state.key_count;
  if (kernel_state.keys_through_pause > 0) --kernel_state.keys_through_pause;
  return key;
}

char TakeKey() {
  while (KeyWaiting()) {
    const int key = TakeAnyKey();
    if (!IsCursorKey(key)) return static_cast<char>(key);
  }
  return 0;
}

void FlushInput() {
  kernel_state.key_head = 0;
  kernel_state.key_count = 0;
  kernel_state.keys_through_pause = 0;
  kernel_state.caller_keys.Reset();
  kernel_state.console_keys.Reset();
}

char PendingRequest() { return kernel_state.pending_request; }
void ClearPendingRequest() { kernel_state.pending_request = 0; }

}  // namespace toolkit
