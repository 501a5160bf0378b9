// The ending signals: a handler that notes the first one and writes a byte
// into a self-pipe, and waits that poll the pipe beside their descriptor.
// The pipe is never emptied while the door runs: once a signal has come,
// every wait returns at once until DoorExit has done its work.
#include "toolkit/line/host_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/clock.hpp"

namespace toolkit {
namespace {

// The signals whose default action ends the process, but those that report
// a fault of the process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
// after which it cannot go on. SIGSYS and SIGTRAP end the door like the
// rest: sent from outside (or a system call refused) they leave the door
// able to do its way out. The real-time signals come on top, their numbers
// known only at run time.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,  SIGVTALRM,
                                       SIGPROF, SIGXCPU, SIGPWR,  SIGIO,   SIGSYS,  SIGTRAP, SIGSTKFLT};

// Calls the action with each ending signal.
template <typename Action>
void ForEachEndingSignal(Action action) {
  for (int number : kEndingSignals) action(number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) action(number);
}

volatile sig_atomic_t pending_signal = 0;
int wake_pipe[2] = {-1, -1};

void NoteEndingSignal(int number) {
  int saved_errno = errno;
  if (pending_signal == 0) pending_signal = number;
  // The pipe is non-blocking: when it is full, it is readable already.
  ssize_t ignored = write(wake_pipe[1], "!", 1);
  (void)ignored;
  errno = saved_errno;
}

}  // namespace

void InstallEndingSignalHandlers() {
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  // No SA_RESTART: a signal cuts a wait short, so the kernel acts on it at
  // once. Every ending signal is held off while the handler runs.
  struct sigaction action {};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&](int number) { sigaddset(&action.sa_mask, number); });
  ForEachEndingSignal([&](int number) { sigaction(number, &action, nullptr); });
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit reached (ulimit -f, a service's limit) makes the
  // write that reached it fail, as a full disk does; the door goes on.
  signal(SIGXFSZ, SIG_IGN);
  // A host may hand SIGCHLD on ignored, which reaps children by itself:
  // the door waits for its own.
  signal(SIGCHLD, SIG_DFL);
}

void DefaultEndingSignals() {
  ForEachEndingSignal([](int number) { signal(number, SIG_DFL); });
  wake_pipe[0] = wake_pipe[1] = -1;
}

int PendingEndingSignal() { return pending_signal; }

int EndingSignalDescriptor() { return wake_pipe[0]; }

Readiness AwaitDescriptor(int descriptor, short events, int timeout_ms, short* revents) {
  const long deadline = platform::MonotonicMs() + timeout_ms;
  for (;;) {
    if (pending_signal != 0) return Readiness::kEndingSignal;
    pollfd waits[2] = {{descriptor, events, 0}, {wake_pipe[0], POLLIN, 0}};
    long left = timeout_ms < 0 ? -1 : deadline - platform::MonotonicMs();
    if (timeout_ms >= 0 && left < 0) left = 0;
    int ready = poll(waits, wake_pipe[0] >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return Readiness::kFailed;
    if (ready > 0 && waits[1].revents != 0) return Readiness::kEndingSignal;
    if (ready > 0) {
      *revents = waits[0].revents;
      return Readiness::kReady;
    }
    if (ready == 0) return Readiness::kTimedOut;
    // EINTR from a signal that ends nothing (SIGCHLD, SIGWINCH): wait on.
  }
}

void ForgetEndingSignal() {
  char drained[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], drained, sizeof drained) > 0) {
  }
  pending_signal = 0;
}

}  // namespace toolkit
