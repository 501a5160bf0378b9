// The kernel's service interface inside the toolkit: the input queue, the
// one wait, the sysop's keys, the timers. Used by the toolkit's own
// operations, never by the door.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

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

// The caller's time and the inactivity clock start now.
void StartTimers();
// Whole minutes left for the drop file, never below 0.
int16_t MinutesLeftNow();

// Seconds until the caller's time runs out (negative once it has).
long SecondsLeft();
// Adds minutes to (or, negative, takes minutes from) the caller's time.
void AdjustTimeLeft(int minutes);

// The inactivity timeout in seconds (0: none): DINORO_INACTIVITY when it is
// a number of seconds, else 300. Read when the timers start.
long InactivityTimeoutSeconds();

// Marks the toolkit started without DoorInit, so a test's own line and
// settings are used as they are; the timers start now.
void StartKernelForTest();

// Lends the caller's writes the kernel's deadline, its keys while the line
// is full and its timers' endings (DoorInit and StartKernelForTest do it
// first).
void HookWritesToKernel();

// Puts the kernel back to its start: the key queue empty, the timers and
// the chat as before DoorInit (a new session, in tests).
void ResetKernel();

}  // namespace toolkit
