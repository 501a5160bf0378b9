// The caller's end of a socket that a host hands to the door (-HANDLE n): the
// test holds one end of a socket pair and the door inherits the other.
#pragma once

#include <cstddef>
#include <string>

#include "tests/e2e/door_process.hpp"

namespace e2e {

// The door's end is inherited by the door (no close-on-exec), the caller's
// is not. Every byte the door sends is kept, exactly as sent.
class SocketCaller {
 public:
  SocketCaller();
  ~SocketCaller();
  SocketCaller(const SocketCaller&) = delete;
  SocketCaller& operator=(const SocketCaller&) = delete;

  // The descriptor number the door inherits.
  int DoorEnd() const { return ends_[1]; }
  // Once the door runs, the test keeps only its own end.
  void LetGoOfDoorEnd();
  // The caller's end (non-blocking), for handing the caller's part to a peer
  // program such as a file receiver.
  int Descriptor() const { return ends_[0]; }
  // Sends the bytes, reading what the door sends meanwhile.
  void Send(const std::string& bytes);
  void Close();
  // Reads until the bytes have come after the mark; false at the deadline
  // or when the door's side has closed first.
  bool WaitForBytes(const std::string& bytes, size_t mark = 0, int deadline_ms = kDefaultDeadlineMs);
  // True once the door's side has shut down (end of file), within the deadline.
  bool WaitForEnd(int deadline_ms = kDefaultDeadlineMs);
  size_t Mark() const { return received_.size(); }
  std::string Since(size_t mark) const { return received_.substr(mark); }
  const std::string& Received() const { return received_; }

 private:
  // Reads what is there, waiting up to timeout_ms for the first bytes.
  // False when the door's side has closed.
  bool Pump(int timeout_ms);

  int ends_[2] = {-1, -1};
  std::string received_;
};

}  // namespace e2e
