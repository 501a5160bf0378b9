// The signals that end the door: the host's (SIGHUP when the caller left,
// SIGTERM next) and every other one whose default action would end the
// process (SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGSYS, the real-time ones,
// ...) but the faults of the process itself. Each is only noted by
// its handler and wakes every wait through a self-pipe; the kernel then
// ends the door through DoorExit, so no signal skips the write-back or
// leaves a terminal raw.
#pragma once

namespace toolkit {

// Installs the handlers (once; later calls do nothing), ignores SIGPIPE,
// so a write to a closed line fails instead, and SIGXFSZ, so a write past
// a file-size limit fails instead, and gives SIGCHLD its default
// action, so the door's children are there to be waited for.
void InstallEndingSignalHandlers();

// Puts the ending signals back to their default action, in a process
// forked from the door that is to end at once by them (the telnet relay).
// Its waits no longer watch the door's wake-up pipe, which such a process
// does not hold: the door's wake-ups are the door's.
void DefaultEndingSignals();

// The first ending signal that came, 0 while none has.
int PendingEndingSignal();

// A descriptor that becomes readable when an ending signal comes and stays
// readable from then on, so every later wait that polls it returns at once;
// -1 before the handlers are installed.
int EndingSignalDescriptor();

// How a wait on a descriptor ended.
enum class Readiness { kReady, kTimedOut, kEndingSignal, kFailed };

// Waits up to timeout_ms (-1: without limit) for the events on the
// descriptor, cut short by an ending signal; revents gets what poll(2)
// reported for the descriptor.
Readiness AwaitDescriptor(int descriptor, short events, int timeout_ms, short* revents);

// Forgets a signal that came (a new session, in tests).
void ForgetEndingSignal();

}  // namespace toolkit
