// The caller's side of a download as a terminal program does it: a real
// lrzsz receiver connected to the caller's end of the door's line, and the
// door's sender found among its descendants.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/socket_caller.hpp"

namespace e2e {

// The caller's end of the door's line, whichever line it is: what the
// caller types, every byte the door sends, and the descriptor a terminal
// program connects its receiver to.
class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  virtual int Descriptor() const = 0;
  virtual void Send(const std::string& keys) = 0;
  virtual size_t Mark() const = 0;
  virtual bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) = 0;
  virtual std::string Since(size_t mark) const = 0;
};

// The pseudo-terminal's master side: the door's standard handles are the line.
class TerminalCaller final : public CallerEnd {
 public:
  explicit TerminalCaller(DoorProcess& door) : door_(door) {}
  int Descriptor() const override { return door_.CallerDescriptor(); }
  void Send(const std::string& keys) override { door_.Send(keys); }
  size_t Mark() const override { return door_.Mark(); }
  bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) override {
    return door_.WaitForBytes(bytes, mark, deadline_ms);
  }
  std::string Since(size_t mark) const override { return door_.OutputSince(mark); }

 private:
  DoorProcess& door_;
};

// The caller's end of a descriptor line (a handed-over socket, a serial
// device), read and written by the harness's CallerDescriptor.
class DescriptorCaller final : public CallerEnd {
 public:
  explicit DescriptorCaller(CallerDescriptor& end) : end_(end) {}
  int Descriptor() const override { return end_.Descriptor(); }
  void Send(const std::string& keys) override { end_.Send(keys); }
  size_t Mark() const override { return end_.Mark(); }
  bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) override {
    return end_.WaitForBytes(bytes, mark, deadline_ms);
  }
  std::string Since(size_t mark) const override { return end_.Since(mark); }

 private:
  CallerDescriptor& end_;
};

// A protocol of the door's menu: the key that chooses it, the lrzsz
// receiver a caller takes it with (XModem's names the file it writes) and
// the sender the driver runs for it.
struct DownloadProtocol {
  const char* name;
  const char* key;
  std::vector<std::string> receiver;
  const char* sender;
  bool announces;  // ZModem's sender announces itself; the others wait for the receiver
};
void PrintTo(const DownloadProtocol& protocol, std::ostream* out);

inline const DownloadProtocol kDownloadProtocols[] = {
    {"ZModem", "z", {"rz", "-q"}, "sz", true},
    {"XModem", "X", {"rx", "-q", "-c", "PIZZA.dnr"}, "sx", false},
    {"YModem", "Y", {"rb", "-q"}, "sb", false},
};

// The door's sender (sz, sx or sb), once it runs; with listening, once it
// also sleeps waiting for the receiver (an XModem or YModem receiver's first
// request would otherwise be flushed away by the sender's start). -1 at the
// deadline.
pid_t FindSender(const DoorProcess& door, const char* sender, bool listening);
// The same among the descendants of another process (a BBS host that runs the door).
pid_t FindSender(pid_t ancestor, const char* sender, bool listening);

// Starts the receiver in the directory on one end of a new socket pair, its
// standard error on /dev/null; the other end goes to socket. -1 when it
// could not be started.
pid_t StartReceiver(const std::string& directory, const std::vector<std::string>& command, int* socket);

// Runs the receiver in the directory, as the caller's terminal program does:
// a socket pair to it, relayed to the caller's end of the line until the
// receiver ends on its own. Nothing is sent on its behalf. The receiver's
// exit code; -1 when it had to be ended at the deadline.
int Receive(CallerEnd& caller, pid_t sender, const std::string& directory, const std::vector<std::string>& command);

// The archive a receiver wrote, without XModem's padding (byte 26 filling
// the last block; a zip archive ends in its comment length, two zero bytes).
std::string ReceivedArchive(const std::string& path);

// The names an archive lists, one per line, sorted.
std::string ListedNames(const std::string& archive);

}  // namespace e2e
