// How soon an ending signal ends a key wait: the door waits for a key on a
// socket line that brings none, and SIGHUP comes just before the wait (the
// kernel has looked for a signal already) or in the middle of it. The time
// is that from the signal to the moment the door calls DoorExit.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/descriptor_line.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/startup/startup.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeyWaitMs = 1000;  // the longest slice a key wait blocks

struct DoorEnded {};
[[noreturn]] void ThrowDoorEnded(int) { throw DoorEnded{}; }

// A started kernel on a socket line whose caller never types.
class QuietSession {
 public:
  QuietSession() {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
    toolkit::InstallEndingSignalHandlers();
    toolkit::SetProcessEndForTest(ThrowDoorEnded);
  }
  ~QuietSession() {
    toolkit::ResetSession();
    close(ends_[0]);
    close(ends_[1]);
  }
  void Start() {
    toolkit::ResetSession();
    toolkit::SetProcessEndForTest(ThrowDoorEnded);
    DoorControl.TimeLeft = 60;
    DoorControl.SerialBps = 38400;
    toolkit::SetCurrentLine(toolkit::OpenDescriptorLine(ends_[0], ends_[0], false));
    toolkit::StartKernelForTest();
  }
  // Waits for a key until the door ends; the moment it ended.
  static Clock::time_point WaitUntilEnded() {
    try {
      for (;;) toolkit::WaitForInput(kKeyWaitMs);
    } catch (const DoorEnded&) {
    }
    return Clock::now();
  }

 private:
  int ends_[2] = {-1, -1};
};

void SignalJustBeforeTheWait(benchmark::State& state) {
  QuietSession session;
  for (auto _ : state) {
    session.Start();
    Clock::time_point sent = Clock::now();
    raise(SIGHUP);
    Clock::time_point ended = QuietSession::WaitUntilEnded();
    state.SetIterationTime(std::chrono::duration<double>(ended - sent).count());
  }
}
BENCHMARK(SignalJustBeforeTheWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SignalDuringTheWait(benchmark::State& state) {
  QuietSession session;
  const pthread_t door = pthread_self();
  for (auto _ : state) {
    session.Start();
    std::atomic<Clock::time_point> sent{};
    std::thread host([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sent = Clock::now();
      pthread_kill(door, SIGHUP);
    });
    Clock::time_point ended = QuietSession::WaitUntilEnded();
    host.join();
    state.SetIterationTime(std::chrono::duration<double>(ended - sent.load()).count());
  }
}
BENCHMARK(SignalDuringTheWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
