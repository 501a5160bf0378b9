// The relay between a protocol sender and the caller's line. The sender
// (lrzsz) reads and writes the line itself. lrzsz flushes its terminal as
// it ends, right after ZModem's closing "OO", and on a pseudo-terminal or
// serial device that flush would throw away what the caller has not read
// yet (and its start-up flush a receiver's first request): on a terminal
// the relay has the system refuse the sender every flush, or, where it
// cannot, gives the sender a pipe for its input (lrzsz flushes through its
// input only, and a pipe cannot be flushed), filled with the caller's
// bytes. What the sender wrote is on the line when it ends; the relay ends
// with it.
#pragma once

#include <string>
#include <vector>

namespace standins {

struct RelayPlan {
  std::string program;                 // the sender's path
  std::vector<std::string> arguments;  // its name first
  int line_input = 0;                  // where the caller's bytes come from
  int line_output = 1;                 // where the caller's bytes go
  int error_output = -1;               // the sender's standard error, -1: /dev/null
  // Nothing moving either way on the line for this long ends the sender
  // (0: no limit): a receiver that stopped answering, or a lost last
  // acknowledgement both sides wait for.
  int idle_limit_ms = 0;
};

// How the relay ended.
struct RelayEnd {
  int exit_code;       // the sender's exit code, 128 + the signal that ended it, -1: not started
  bool nothing_moved;  // the idle limit ended the sender
  int ending_signal;   // SIGHUP, SIGTERM or SIGINT that ended the relay, 0 for none
};

// Has the system refuse this process and its children every terminal
// flush (tcflush: the TCFLSH ioctl fails as on a descriptor that is no
// terminal), so that the sender can be given a terminal line itself. lrzsz
// flushes its terminal as it starts and as it ends; the flush as it ends
// would throw away what the caller has not read yet. DSZ itself never
// flushes. False where no such filter can be set (the sender then reads a
// pipe instead).
bool RefuseTerminalFlushes();

// Runs the sender and relays until it has ended and its last byte is on
// the line. A terminal line is made raw for the time and put back as it
// was. SIGHUP, SIGTERM and SIGINT are passed on to the sender (SIGTERM),
// and the relay ends at once. When the idle limit
// is reached the sender is told to end (SIGTERM: lrzsz then sends its
// cancel, which the relay still passes on) and killed when it has not
// ended a few seconds later.
RelayEnd RunSenderRelay(const RelayPlan& plan);

}  // namespace standins
