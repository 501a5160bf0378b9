// The fault seam. Compiled plainly (the door as shipped) it never strikes.
// Compiled with DINORO_FAULT_INJECTION (the dinoro-faults program the tests
// run) it reads DINORO_FAULT=kind:N once, counts the calls of that kind and
// fails the Nth one; when DINORO_FAULT_LOG names a file, the strike is
// appended to it, so that a test learns whether a run reached its Nth call.
#include "platform/fault_injection.hpp"

#ifdef DINORO_FAULT_INJECTION
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace platform {

#ifndef DINORO_FAULT_INJECTION

bool FaultStrikes(FaultKind) { return false; }

#else

namespace {

constexpr const char* kKindNames[] = {"line-write", "open", "lock", "master-write", "temp-write", "drop-write"};
constexpr int kKindCount = sizeof kKindNames / sizeof kKindNames[0];

struct Arming {
  int kind = -1;  // none armed
  long call = 0;
};

// The arming from DINORO_FAULT ("kind:N"), read once.
Arming ReadArming() {
  Arming arming;
  const char* text = std::getenv("DINORO_FAULT");
  if (text == nullptr) return arming;
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return arming;
  const std::string name(text, colon);
  for (int k = 0; k < kKindCount; ++k) {
    if (name == kKindNames[k]) arming.kind = k;
  }
  arming.call = std::strtol(colon + 1, nullptr, 10);
  return arming;
}

// Notes the strike in the log file, with plain system calls that no seam
// counts.
void LogStrike(int kind, long call) {
  const char* log = std::getenv("DINORO_FAULT_LOG");
  if (log == nullptr) return;
  const int descriptor = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  const std::string line = std::string(kKindNames[kind]) + ":" + std::to_string(call) + "\n";
  [[maybe_unused]] ssize_t written = ::write(descriptor, line.data(), line.size());
  ::close(descriptor);
}

}  // namespace

bool FaultStrikes(FaultKind kind) {
  static const Arming arming = ReadArming();
  static long calls[kKindCount] = {};
  const int index = static_cast<int>(kind);
  if (index != arming.kind) return false;
  if (++calls[index] != arming.call) return false;
  LogStrike(index, arming.call);
  return true;
}

#endif

}  // namespace platform
