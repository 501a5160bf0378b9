// flushless_sender PROGRAM ARGUMENT...: runs the program with every terminal
// flush refused, as DSZ runs lrzsz's sender on a terminal line. The sender
// alone on a pseudo-terminal otherwise throws away its own last bytes with
// the flush it makes as it ends (and a receiver's first answer with the one
// it makes as it starts), and its receiver waits out its retries: the
// transfer benchmark's reference on a terminal runs the sender so.
#include <unistd.h>

#include <cstdio>

#include "standins/sender_relay.hpp"

int main(int argument_count, char** arguments) {
  if (argument_count < 2) {
    std::fprintf(stderr, "usage: flushless_sender PROGRAM ARGUMENT...\n");
    return 2;
  }
  if (!standins::RefuseTerminalFlushes()) {
    std::fprintf(stderr, "flushless_sender: the terminal's flushes cannot be refused here\n");
    return 1;
  }
  execvp(arguments[1], arguments + 1);
  std::perror(arguments[1]);
  return 127;
}
