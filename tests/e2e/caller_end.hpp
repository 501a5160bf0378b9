// The caller's side of a line, as an end-to-end test holds it: the
// descriptor the test types on and reads every byte from (a socket, or the
// master side of a telnet client's pseudo-terminal), and the socket a host
// hands to the door.
#pragma once

#include <string>

#include "tests/e2e/door_process.hpp"

namespace e2e {

// One descriptor, kept by the test: keys go out on it, and what comes in is
// kept and waited for. Closed at the end.
class CallerEnd {
 public:
  explicit CallerEnd(int descriptor);
  virtual ~CallerEnd();
  CallerEnd(const CallerEnd&) = delete;
  CallerEnd& operator=(const CallerEnd&) = delete;

  int Descriptor() const { return descriptor_; }
  void Send(const std::string& bytes);
  void Close();
  // Reads until the bytes have come after the mark; false at the deadline
  // or when the other side has closed first.
  bool WaitForBytes(const std::string& bytes, size_t mark = 0, int deadline_ms = kDefaultDeadlineMs);
  // True once the other side has shut down (end of file), within the deadline.
  bool WaitForEnd(int deadline_ms = kDefaultDeadlineMs);
  // True when nothing at all comes for the whole time.
  bool QuietFor(int milliseconds);
  size_t Mark() const { return received_.size(); }
  std::string Since(size_t mark) const { return received_.substr(mark); }
  const std::string& Received() const { return received_; }

 private:
  // Reads what is there, waiting up to timeout_ms for the first bytes;
  // false once nothing more can come.
  bool Pump(int timeout_ms);

  int descriptor_;
  std::string received_;
};

// The caller's end of a socket pair whose other end the host hands to the
// door (or a test gives to a caller's program): that end is inherited by
// children (no close-on-exec), the test's is not.
class SocketCaller : public CallerEnd {
 public:
  SocketCaller() : SocketCaller(MakePair()) {}
  ~SocketCaller() override { LetGoOfDoorEnd(); }
  // The descriptor number the door (or the caller's program) inherits.
  int DoorEnd() const { return door_end_; }
  // Once the door runs, the test keeps only its own end.
  void LetGoOfDoorEnd();

 private:
  struct Pair {
    int test_end;
    int door_end;
  };
  static Pair MakePair();
  explicit SocketCaller(Pair ends) : CallerEnd(ends.test_end), door_end_(ends.door_end) {}

  int door_end_;
};

}  // namespace e2e
