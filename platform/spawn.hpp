// Child programs run without a shell: found along PATH, started with fork
// and exec, waited for. No text of an argument is ever interpreted.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/owned.hpp"

namespace platform {

// The descriptors a child gets as its standard input, output and error;
// -1 gives it /dev/null there.
struct ChildHandles {
  int input;
  int output;
  int error;
};

// What may end a child before it ends by itself: a descriptor that becomes
// readable (the door is to end now), and the longest time it may run.
struct ChildWatch {
  int stop_descriptor = -1;  // -1: none
  int time_limit_ms = -1;    // -1: no limit
};

// The path of the program to run: a name with a '/' as it stands, else the
// first executable file of that name in the absolute directories of PATH
// (empty and relative entries are passed over); when none is found, the same
// again with the name in lower case (DOS names arrive in upper case); then
// both in the installed helper directory (libexec/dinoro beside the
// program's bin/), where the stand-ins are installed. Empty when none is found.
std::string FindProgram(std::string_view program);

// Runs the program (FindProgram) with the argument vector (null-terminated,
// the program's name first) and the environment (null: the door's own), with
// the given standard handles and every other descriptor closed, and waits for
// it to end. The child runs in a process group of its own (given the
// terminal's foreground when its handles are the door's controlling
// terminal), which is ended when the watch says so, when the child has
// ended (nothing it left behind outlives it), and when the door dies,
// even by SIGKILL. Returns its exit code, 128 + the signal number when a
// signal ended it, or -1 when it could not be started.
int Spawn(const char* program, const char* const* arguments, char* const* environment, ChildHandles handles,
          ChildWatch watch = {});

// Runs body in a child process of the door under Spawn's discipline: every
// signal blocked across the fork, the kept descriptors and the standard
// handles left where they are and every other descriptor closed, then the
// signal mask as it was; the child ends with _exit(1) should body return.
// The signal handlers are the door's until body sets its own. The child is
// owned (grace_ms to end by itself when its owner goes); none when the fork
// failed.
[[nodiscard]] OwnedChild ForkFunction(std::initializer_list<int> kept, int grace_ms, const std::function<void()>& body);

// Waits up to timeout_ms (-1: without limit) for a child of this process to
// end, leaving it to be reaped; true when it has ended.
[[nodiscard]] bool AwaitChildExit(pid_t child, int timeout_ms);

}  // namespace platform
