// The caller's end of a line that is not the harness's pseudo-terminal: a
// socket that a host hands to the door (-HANDLE n), or the master side of a
// pseudo-terminal standing in for a serial device.
#pragma once

#include <cstddef>
#include <string>

#include "tests/e2e/door_process.hpp"

namespace e2e {

// The caller's end of a line on a descriptor it owns (made non-blocking).
// Every byte the door sends is kept, exactly as sent.
class CallerDescriptor {
 public:
  explicit CallerDescriptor(int descriptor);
  virtual ~CallerDescriptor();
  CallerDescriptor(const CallerDescriptor&) = delete;
  CallerDescriptor& operator=(const CallerDescriptor&) = delete;

  // The caller's end, for handing the caller's part to a peer program such
  // as a file receiver.
  int Descriptor() const { return descriptor_; }
  // Sends the bytes, reading what the door sends meanwhile.
  void Send(const std::string& bytes);
  void Close();
  // Reads until the bytes have come after the mark; false at the deadline
  // or when the door's side has closed first.
  bool WaitForBytes(const std::string& bytes, size_t mark = 0, int deadline_ms = kDefaultDeadlineMs);
  // True once the door's side has shut down (end of file), within the deadline.
  bool WaitForEnd(int deadline_ms = kDefaultDeadlineMs);
  // True when nothing at all comes for the whole time.
  bool QuietFor(int milliseconds);
  size_t Mark() const { return received_.size(); }
  std::string Since(size_t mark) const { return received_.substr(mark); }
  const std::string& Received() const { return received_; }

 private:
  // Reads what is there, waiting up to timeout_ms for the first bytes.
  // False when the door's side has closed.
  bool Pump(int timeout_ms);

  int descriptor_;
  std::string received_;
};

// A socket pair: the door inherits one end (no close-on-exec), the caller
// keeps the other.
class SocketCaller final : public CallerDescriptor {
 public:
  SocketCaller() : SocketCaller(NewPair()) {}
  ~SocketCaller() override { LetGoOfDoorEnd(); }

  // The descriptor number the door inherits.
  int DoorEnd() const { return door_end_; }
  // Once the door runs, the test keeps only its own end.
  void LetGoOfDoorEnd();

 private:
  struct Pair {
    int caller;
    int door;
  };
  static Pair NewPair();
  explicit SocketCaller(Pair ends) : CallerDescriptor(ends.caller), door_end_(ends.door) {}

  int door_end_;
};

// A listening TCP socket on the loopback address, on a port the system
// picks, where a telnet client connects as a caller connects to a host.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  const std::string& Port() const { return port_; }
  // The next connection, as a host hands it to the door (inheritable); -1 at the deadline.
  int Accept(int deadline_ms = kDefaultDeadlineMs) const;

 private:
  int descriptor_;
  std::string port_;
};

}  // namespace e2e
