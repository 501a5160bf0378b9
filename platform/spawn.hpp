// Child programs run without a shell: found along PATH, started with fork
// and exec, waited for. No text of an argument is ever interpreted.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The descriptors a child gets as its standard input, output and error;
// -1 gives it /dev/null there.
struct ChildHandles {
  int input;
  int output;
  int error;
};

// The path of the program to run: a name with a '/' as it stands, else the
// first executable file of that name in the absolute directories of PATH
// (empty and relative entries are passed over); when none is found, the same
// again with the name in lower case (DOS names arrive in upper case). Empty
// when neither is found.
std::string FindProgram(std::string_view program);

// Runs the program (FindProgram) with the argument vector (null-terminated,
// the program's name first) and the environment (null: the door's own), with
// the given standard handles and every other descriptor closed, and waits for
// it to end. Returns its exit code, 128 + the signal number when a signal
// ended it, or -1 when it could not be started.
int Spawn(const char* program, const char* const* arguments, char* const* environment,
          ChildHandles handles);

}  // namespace platform
