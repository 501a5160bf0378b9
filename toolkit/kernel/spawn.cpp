// DoorSpawn and DoorSpawnArgs: child programs run while the door waits. The
// line is drained and let go around every child, and taken back afterwards
// with the keys typed meanwhile dropped. Only the protocol driver, which the
// door runs through DoorSpawnArgs, talks to the caller: its standard input
// and output are the line (on a raw telnet socket, the line's relay). The
// archivers, run through DoorSpawn, get /dev/null, so that no question of
// theirs can wait on the caller and nothing they print reaches the caller.
// The sysop's console is left as it is around a child: no child gets it as
// a handle, so none can draw on it, and LocalScreen stays what it shows.
// While a child runs, the host's signals and the caller's time limit are
// watched: either ends the child with everything it started, and the
// kernel then ends the door through DoorExit. The protocol driver is told
// the door's inactivity timeout (DINORO_INACTIVITY in its environment): it
// relays every byte, so it alone sees a transfer in which nothing moves.
// Uses the platform layer for paths and spawning; never a shell.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.hpp"
#include "platform/spawn.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/log/sysop_log.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace toolkit {
namespace {

// How long buffered output may take to reach the caller before the child runs.
constexpr int kDrainTimeoutMs = 10000;
// After a transfer: how long the line must be quiet before the door reads
// keys again, and how long the door waits for that at most. The caller's
// receiver ends with the session (the driver makes sure the protocol's last
// bytes, or its cancel bytes, reach it), so what is left to drop is what was
// under way as the driver ended and Ctrl-X presses still coming: half a
// second between bytes covers both. No quiet time short enough to keep a
// download brisk could outlast a receiver that still waits: rz, rb and rx
// re-send their request every 10, 11 and 14 seconds.
constexpr int kQuietAfterTransferMs = 500;
constexpr int kLongestSettleMs = 3000;

// The argument as the child is to see it: a word with a backslash is a DOS
// path and becomes a native one; every other word stays as it is.
std::string ChildArgument(std::string_view word) {
  if (word.find('\\') == std::string_view::npos) return std::string(word);
  return platform::NativePath(word);
}

// The command line cut into words at blanks (spaces and tabs).
std::vector<std::string> SplitWords(std::string_view command_line) {
  std::vector<std::string> words;
  size_t position = 0;
  while (position < command_line.size()) {
    size_t start = command_line.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    size_t end = command_line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = command_line.size();
    words.emplace_back(command_line.substr(start, end - start));
    position = end;
  }
  return words;
}

// Who a child talks to: the protocol driver to the caller, every other
// child to nobody.
enum class ChildTalk { kNobody, kCaller };

// The child's standard handles: the line's child descriptors for the
// protocol driver when the line gives them, /dev/null otherwise. Standard
// error never goes to the caller's line: a message there would land in the
// middle of a transfer or on the caller's screen.
platform::ChildHandles ChildHandlesFor(const Line* line, ChildTalk talk) {
  if (talk != ChildTalk::kCaller || line == nullptr || line->ChildDescriptor() < 0) {
    return platform::ChildHandles{-1, -1, -1};
  }
  return platform::ChildHandles{line->ChildDescriptor(), line->ChildOutputDescriptor(), -1};
}

// Drops what the caller typed while the child ran (protocol leftovers,
// impatient keys): the line's waiting bytes and the kernel's queue. After a
// transfer the caller's protocol program may still be sending (a last
// acknowledgement, a retried header): its bytes are dropped until the line
// has been quiet for a moment, so none of them answers the door's next
// prompt.
void DropTypedAhead(Line* line, ChildTalk talk) {
  if (line != nullptr) line->DiscardInput(talk == ChildTalk::kCaller ? kQuietAfterTransferMs : 0, kLongestSettleMs);
  FlushInput();
}

// What ends a child early: an ending signal, and the caller's time running
// out.
platform::ChildWatch WatchForChild() {
  long seconds_left = std::max(SecondsLeft(), 0L);
  long limit_ms = std::min(seconds_left * 1000, static_cast<long>(std::numeric_limits<int>::max()));
  return platform::ChildWatch{EndingSignalDescriptor(), static_cast<int>(limit_ms)};
}

// The environment a child talking to the caller gets when the door gives
// none: the door's own, with DINORO_INACTIVITY set to the door's timeout, so
// the protocol driver ends a transfer in which nothing moved for as long as
// the door would wait for a key. The strings live in storage.
std::vector<char*> DriverEnvironment(std::vector<std::string>& storage) {
  constexpr std::string_view kSetting = "DINORO_INACTIVITY=";
  storage.clear();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kSetting.data(), kSetting.size()) != 0) storage.emplace_back(*entry);
  }
  storage.push_back(std::string(kSetting) + std::to_string(InactivityTimeoutSeconds()));
  std::vector<char*> environment;
  environment.reserve(storage.size() + 1);
  for (std::string& entry : storage) environment.push_back(entry.data());
  environment.push_back(nullptr);
  return environment;
}

// Logs a child program that could not be started or ended with a code other
// than 0: its command line (the door's children take no secrets) and the code.
void LogChildFailure(const char* program, const char* const* arguments, int exit_code) {
  if (exit_code == 0) return;
  std::string command = program;
  for (const char* const* argument = arguments + 1; *argument != nullptr; ++argument) {
    command += std::string(" ") + *argument;
  }
  if (exit_code < 0) {
    DoorLog("problem: child program not started: %s", command.c_str());
  } else {
    DoorLog("problem: child program failed with exit code %d: %s", exit_code, command.c_str());
  }
}

// Runs the program and waits for it: the line drained and let go before,
// taken back after, with what was typed meanwhile dropped; then the kernel
// acts on what came meanwhile (a signal, the time limit).
int RunChild(const char* program, const char* const* arguments, char* const* environment, ChildTalk talk) {
  std::string native_program = ChildArgument(program);
  std::vector<std::string> native_arguments;
  for (const char* const* argument = arguments; *argument != nullptr; ++argument) {
    native_arguments.push_back(ChildArgument(*argument));
  }
  std::vector<const char*> vector;
  vector.reserve(native_arguments.size() + 1);
  for (const std::string& argument : native_arguments) vector.push_back(argument.c_str());
  vector.push_back(nullptr);

  FlushCallerOutput();  // the child's output comes after the door's
  kernel_state.last_child_exit_code = -1;
  Line* line = CurrentLine();
  if (line != nullptr) {
    line->DrainBeforeChild(kDrainTimeoutMs);
    line->Release();
    if (talk == ChildTalk::kCaller) line->BeginChildTalk();
  }
  std::vector<std::string> environment_storage;
  std::vector<char*> driver_environment;
  if (environment == nullptr && talk == ChildTalk::kCaller) {
    driver_environment = DriverEnvironment(environment_storage);
    environment = driver_environment.data();
  }
  int exit_code =
      platform::Spawn(native_program.c_str(), vector.data(), environment, ChildHandlesFor(line, talk), WatchForChild());
  kernel_state.last_child_exit_code = exit_code;
  if (exit_code < 0) LastError = kErrorFileNotFound;
  LogChildFailure(program, arguments, exit_code);
  if (line != nullptr) line->Reacquire();
  DropTypedAhead(line, talk);
  // The time a child took is the door's, not the caller's idleness: after a
  // download longer than the inactivity timeout the caller still gets the
  // whole timeout at the next prompt (a transfer in which nothing moved is
  // the driver's to end).
  RestartInactivityClock();
  DoorKernel();
  return exit_code;
}

// The checks both operations make: waiting is the only mode, and there
// must be a program and a vector that names it.
bool ValidSpawn(int mode, const char* program, const char* const* arguments) {
  if (mode == kDoorSpawnWait && program != nullptr && arguments != nullptr && arguments[0] != nullptr) return true;
  LastError = kErrorInvalidParameter;
  return false;
}

}  // namespace
}  // namespace toolkit

int DoorSpawn(const char* command_line) {
  if (command_line == nullptr) {
    LastError = kErrorInvalidParameter;
    return -1;
  }
  std::vector<std::string> words = toolkit::SplitWords(command_line);
  if (words.empty()) {
    LastError = kErrorInvalidParameter;
    return -1;
  }
  std::vector<const char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(word.c_str());
  arguments.push_back(nullptr);
  toolkit::EnsureStarted();
  return toolkit::RunChild(arguments[0], arguments.data(), nullptr, toolkit::ChildTalk::kNobody);
}

int DoorLastChildExitCode() { return toolkit::kernel_state.last_child_exit_code; }

int DoorSpawnArgs(int mode, const char* program, const char* const* arguments, char* const* environment) {
  toolkit::EnsureStarted();
  if (!toolkit::ValidSpawn(mode, program, arguments)) return -1;
  return toolkit::RunChild(program, arguments, environment, toolkit::ChildTalk::kCaller);
}
