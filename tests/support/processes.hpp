// Test support: looking at other processes through /proc, running a program
// to its end, and starting a peer program on a line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// True once the process has gone (a zombie counts as gone), within timeout_ms.
bool ProcessGoneWithin(pid_t process, int timeout_ms);

// Starts the program of the words (looked up along PATH) in the directory
// with the descriptor as its standard input and output and /dev/null as its
// standard error, as a peer on one end of a line; its process.
pid_t StartOnLine(const std::string& directory, int line, const std::vector<std::string>& words);

// The CPU time (user and system, in clock ticks) the process has used so
// far; -1 when it cannot be read.
long CpuTicks(pid_t process);

// The CPU ticks the process uses over the next second.
long CpuTicksOverASecond(pid_t process);

// A program run to its end: its exit code (-1 when it could not run or
// ended by a signal) and its standard output and error together.
struct ProgramRun {
  int exit_code;
  std::string output;
};

// Runs the program (a path, or a name looked up along PATH) with the words
// as its arguments (the first its name), in the directory, with /dev/null
// as its input.
ProgramRun RunProgramIn(const std::string& directory, const std::string& program,
                        const std::vector<std::string>& words);

}  // namespace test_support
