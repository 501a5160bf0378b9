// The relay between a protocol sender and the caller's line. The sender
// (lrzsz) writes to the line itself; on a terminal it reads a pipe the
// relay fills with the caller's bytes. lrzsz sets and flushes its terminal
// through its standard input only: it flushes as it ends, right after
// ZModem's closing "OO", and on a pseudo-terminal or serial device that
// flush would throw away what the caller has not read yet (and its
// start-up flush a receiver's first request). A pipe cannot be flushed, so
// nothing is thrown away, and what it wrote is on the line when it ends;
// the relay ends with it. A socket cannot be flushed either: there the
// sender reads the line itself.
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

// Runs the sender and relays until it has ended and its last byte is on
// the line. A terminal line is made raw for the time (the sender, which
// sets its terminal through its input, cannot) and put back as it was. SIGHUP, SIGTERM and SIGINT are passed on
// to the sender (SIGTERM), and the relay ends at once. When the idle limit
// is reached the sender is told to end (SIGTERM: lrzsz then sends its
// cancel, which the relay still passes on) and killed when it has not
// ended a few seconds later.
RelayEnd RunSenderRelay(const RelayPlan& plan);

}  // namespace standins
