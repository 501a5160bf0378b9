// The caller's output buffer and its writes to the line.
#include "toolkit/output/output_buffer.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "toolkit/control/door_run.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/log/process_end.hpp"

namespace toolkit {
namespace {

std::array<uint8_t, kOutputBufferSize> output{};  // bytes for the caller not yet written
size_t output_length = 0;
bool output_held = false;
const CallerWriteHooks* write_hooks = nullptr;

// Writes bytes to the line at once, under the kernel's deadline and watch;
// a write that fails ends the door.
void WriteToLine(Line* line, const uint8_t* bytes, size_t length) {
  if (write_hooks != nullptr) {
    SetWriteDeadline(write_hooks->deadline_ms());
    SetWriteWatch(write_hooks->watch);
  }
  const bool written = line->Write(bytes, length);
  SetWriteWatch(nullptr);
  SetWriteDeadline(-1);
  if (written) return;
  if (write_hooks != nullptr) write_hooks->write_failed();
  EndDoor(1, false);
}

}  // namespace

// While the buffer's bytes are being written (or held by a pause), the
// output stays held: what is queued meanwhile (a timer's warning) waits
// behind them, and the way out a failed write takes sends nothing more.
void FlushCallerOutput() {
  Line* line = CurrentLine();
  const size_t length = output_length;
  if (output_held || length == 0) return;
  if (line == nullptr || DoorEnding()) {
    output_length = 0;
    return;
  }
  output_held = true;
  WriteToLine(line, output.data(), length);
  output_held = false;
  // A stop key may have dropped the buffer meanwhile.
  const size_t behind = output_length > length ? output_length - length : 0;
  std::memmove(output.data(), output.data() + length, behind);
  output_length = behind;
}

void SendToCaller(const void* bytes, size_t length) {
  Line* line = CurrentLine();
  if (line == nullptr || length == 0 || DoorEnding()) return;
  if (output_length + length > kOutputBufferSize) FlushCallerOutput();
  // Behind a write in progress only a timer's short warning is queued;
  // what could not wait there is dropped rather than sent out of order.
  if (output_held && output_length + length > kOutputBufferSize) return;
  if (length > kOutputBufferSize) {
    WriteToLine(line, static_cast<const uint8_t*>(bytes), length);
    return;
  }
  std::memcpy(output.data() + output_length, bytes, length);
  output_length += length;
}

void DiscardCallerOutput() {
  output_length = 0;
  if (Line* line = CurrentLine()) line->DiscardOutput();
}

bool OutputHeld() { return output_held; }
void SetOutputHeld(bool held) { output_held = held; }

void SetCallerWriteHooks(const CallerWriteHooks* hooks) { write_hooks = hooks; }

void ResetOutputBuffer() {
  output_length = 0;
  output_held = false;
  write_hooks = nullptr;
}

}  // namespace toolkit
