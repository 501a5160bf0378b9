// The line to the caller: bytes only. The kernel reads keys from it, the
// output operations write to it; tests put a recording fake in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace toolkit {

class Line {
 public:
  virtual ~Line() = default;
  // Sends bytes as they are. False when the carrier is gone.
  virtual bool Write(const uint8_t* bytes, size_t length) = 0;
  // Waits up to timeout_ms (0: do not wait) for bytes from the caller and
  // takes at most capacity bytes off the line. Returns the count of data
  // bytes read (what telnet commands and the translation leave), 0 when
  // none came, -1 when the carrier is gone.
  virtual int Read(uint8_t* buffer, size_t capacity, int timeout_ms) = 0;
  // The bytes taken off the line so far, telnet commands and characters a
  // translation drops included; 0 for a line that does not count them (a
  // test's fake, whose data bytes are all it takes).
  virtual uint64_t BytesTaken() const { return 0; }
  // The descriptor the kernel polls together with the console, -1 for none.
  virtual int PollDescriptor() const { return -1; }
  // Drops what is still waiting to be sent (a stopped screen file).
  virtual void DiscardOutput() {}
  // Drops what the caller has sent: what is waiting now, and after a
  // transfer (quiet_ms above 0) whatever else comes until the line has been
  // quiet for quiet_ms, for at most max_ms. A line that cannot wait takes
  // only what is waiting.
  virtual void DiscardInput(int /*quiet_ms*/, int max_ms) { DiscardUntilQuiet(0, max_ms); }
  // Waits up to timeout_ms until everything written has been sent (on a
  // socket: taken by the caller), before the line is hung up.
  virtual void Drain(int /*timeout_ms*/) {}
  // The same before a child program takes the line: on a socket, bytes
  // sent but not yet acknowledged stay in order ahead of the child's, so
  // only the unsent ones are waited for (a telnet client's delayed
  // acknowledgement would otherwise hold every download 40 ms).
  virtual void DrainBeforeChild(int timeout_ms) { Drain(timeout_ms); }
  // Hangs up the caller (DTR low on a serial line, a socket shut down).
  virtual void HangUp() {}
  // Around every child program: let go of the device and take it back (a
  // serial device is closed; a descriptor stays as it is).
  virtual void Release() {}
  virtual void Reacquire() {}
  // For the protocol driver only, after Release: makes ready the
  // descriptors it talks to the caller through (a raw telnet socket starts
  // its relay here, a serial device is opened for the child); Reacquire
  // ends what this began.
  virtual void BeginChildTalk() {}
  // The descriptor the protocol driver talks to the caller through, -1 when
  // the line gives none (the driver then gets /dev/null).
  virtual int ChildDescriptor() const { return -1; }
  // Where the child writes to the caller; the same descriptor unless the
  // line reads and writes through two.
  virtual int ChildOutputDescriptor() const { return ChildDescriptor(); }
  // Puts a terminal back as it was found.
  virtual void Restore() {}

 protected:
  // DiscardInput through Read: reads until Read finds the line quiet for
  // quiet_ms, or max_ms have passed.
  void DiscardUntilQuiet(int quiet_ms, int max_ms);
};

// One read as the door's bounds on input count it: the data bytes (as
// Read returns them) and the bytes taken off the line to give them, never
// fewer than the data bytes.
struct CountedRead {
  int data = 0;
  size_t taken = 0;
};
CountedRead ReadCounted(Line& line, uint8_t* buffer, size_t capacity, int timeout_ms);

// The line in use; null in local mode (the console is the only screen).
Line* CurrentLine();
void SetCurrentLine(std::unique_ptr<Line> line);
// Closes the line in use, and forgets the writes' watch and deadline and an
// ending signal that came (a new session, in tests).
void ResetLine();

}  // namespace toolkit
