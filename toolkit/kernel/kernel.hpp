// The toolkit's internal service interface: start-up on demand, the line's
// output path, the input queue, and the kernel's timers. Used by the
// toolkit's own operations, never by the door.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// Runs DoorInit when the toolkit has not been started yet.
void EnsureStarted();

// Sends bytes to the caller's line (nothing in local mode): they collect
// in the output buffer and go out in one write when the buffer fills or at
// FlushCallerOutput. A write that fails is a carrier loss and ends the door
// with errorlevel 1.
void SendToCaller(const void* bytes, size_t length);
// Writes what the output buffer holds to the line in one write: at every
// pass of the kernel (so at every wait for the caller and before a sleep),
// before a child program or the way out, and after a timer's warning. The
// console is redrawn once per pass of the kernel, not per operation.
void FlushCallerOutput();
// Drops what the output buffer holds and what the line has waiting to be
// sent (a stopped screen file).
void DiscardCallerOutput();
// Takes the keys the caller and the console have typed by now, without
// waiting and without sending what the output buffer holds.
void ReadKeysNow();
// The pause key: the keys up to it are dropped, and nothing more goes to
// the caller until the next key, which ends the pause and is taken.
void HoldOutputUntilNextKey();
// Set while a screen file is sent: its pause and stop keys then act during
// a write that waits for room.
void SetScreenFileKeysLive(bool live);

// The input queue: keys typed by the caller (and in local mode on the
// console). Queueing a key also records a pause or stop request for a
// screen file that is being sent, and counts as activity for the
// inactivity timeout.
void QueueKey(char key);
// Queues one of the caller's cursor keys (IsCursorKey): no activity, no
// request; only DoorGetCursorOrKey takes it, every other wait skips it.
void QueueCursorKey(int key);
bool KeyWaiting();
// Drops the keys queued up to and including the last pause key.
void DropKeysThroughPause();
// The next key in the queue, typed (0-255) or cursor; 0 when none.
int TakeAnyKey();
// The next typed key, the cursor keys before it dropped; 0 when none.
char TakeKey();
void FlushInput();

// True for the keys that stop a screen file: 's' in either case, Ctrl-C,
// Ctrl-K and Ctrl-X.
bool IsStopKey(char key);

// The pause ('p') or stop ('s') request typed while a screen file is sent;
// 0 for none. While stop_keys_live is set (ScreenFileKeys), a request typed
// during a write that waits for room acts on it at once.
char PendingRequest();
void ClearPendingRequest();

// A key of the sysop's console (the codes of key_decoder.hpp: plain keys
// as themselves, function keys from kKeyF1): F1 chat, F2 hang up, F3
// back to the BBS, F5 and F6 a minute more or less, F9 the page of the
// sysop's keys; every other plain key and the cursor keys are typed for
// the caller.
void HandleConsoleKey(int key);
// Bytes read from the sysop's console: decoded into keys (a key split
// across reads is one key) and handed to HandleConsoleKey.
void HandleConsoleBytes(const uint8_t* bytes, size_t count);

// Waits up to timeout_ms for input from the line or the console, then
// serves the kernel; never spins. A lone Esc still held by a key decoder
// cuts the wait short to its escape time, so it is never kept waiting.
void WaitForInput(int timeout_ms);

// Seconds until the caller's time runs out (negative once it has).
long SecondsLeft();
// Adds minutes to (or, negative, takes minutes from) the caller's time.
void AdjustTimeLeft(int minutes);

// The inactivity timeout in seconds (0: none): DINORO_INACTIVITY when it is
// a number of seconds, else 300. Read when the timers start.
long InactivityTimeoutSeconds();

// Starts the toolkit with no line, no console and no drop file, as a local
// ANSI session: what the door's drawing code writes lands in LocalScreen
// alone. For programs that draw the door's screens without a caller (the
// sysop's guide tool makes pictures of them).
void StartWithoutLine();

// Marks the toolkit started without DoorInit, so a test's own line and
// settings are used as they are; the timers start now.
void StartKernelForTest();

}  // namespace toolkit
