// Exclusive open of a data file: the regular open, flock(2) without waiting,
// fdopen; the bounded wait for a lock another process holds, a flock(2)
// that blocks in a thread of its own; and the lock on a directory, flock(2)
// on its descriptor. Touches only the file or directory named.
#include "platform/exclusive_open.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock.hpp"
#include "platform/fault_injection.hpp"
#include "platform/owned.hpp"
#include "platform/paths.hpp"
#include "platform/regular_file.hpp"

namespace platform {
namespace {

// What a failed attempt gives: no stream, no handle.
ExclusiveOpen Failure(Result result) { return ExclusiveOpen{nullptr, -1, result}; }

// The stream on a locked descriptor. fdopen never truncates, even for a "w"
// mode: the file keeps its bytes.
ExclusiveOpen AttachStream(UniqueDescriptor descriptor, const char* mode) {
  FILE* stream = fdopen(descriptor.Get(), mode);
  if (stream == nullptr) return Failure(Result::kFailed);
  return ExclusiveOpen{stream, descriptor.Release(), Result::kOk};
}

// A wait for a lock another process holds, shared by the waiting thread and
// a thread of its own that blocks in flock(2) on a descriptor of the file,
// so that the lock is taken the moment it is released (the kernel hands it
// to one blocked waiter). The locking thread owns that descriptor until it
// hands it over locked; when the wait has ended another way meanwhile, it
// closes it, which lets go of a lock taken late.
struct LockWait {
  enum class State { kWaiting, kLocked, kFailed, kEnded };
  std::mutex mutex;
  std::condition_variable settled;
  State state = State::kWaiting;
  int descriptor = -1;
};

void* TakeTheLock(void* argument) {
  const std::unique_ptr<std::shared_ptr<LockWait>> owned(static_cast<std::shared_ptr<LockWait>*>(argument));
  LockWait& wait = **owned;
  int locked = 0;
  do {
    locked = flock(wait.descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  const std::lock_guard<std::mutex> guard(wait.mutex);
  if (wait.state == LockWait::State::kWaiting) {
    wait.state = locked == 0 ? LockWait::State::kLocked : LockWait::State::kFailed;
    wait.settled.notify_one();
  }
  if (wait.state != LockWait::State::kLocked) close(wait.descriptor);
  return nullptr;
}

// Starts the locking thread with every signal blocked, so that the
// process's signals still reach the thread that waits. False when no
// thread could be had.
bool StartLockingThread(const std::shared_ptr<LockWait>& wait) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  auto* argument = new std::shared_ptr<LockWait>(wait);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, TakeTheLock, argument) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!started) delete argument;
  return started;
}

// Whether the descriptor is still the file the path names: one replaced or
// removed while it was waited for is opened again.
bool StillAtPath(int descriptor, const std::string& native_path) {
  struct stat held {
  }, named{};
  return fstat(descriptor, &held) == 0 && stat(native_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// One wait for the lock of the file opened as given, until the deadline:
// the locking thread's, or an attempt of the waiting thread's own that does
// not wait, made after every stretch of at most serve_every_milliseconds
// (many doors waiting at once take the lock in turn faster so than through
// the kernel's queue alone), with the plan's other work served after it.
// Without a locking thread the attempts alone. The locked descriptor's
// result, or the attempt that ended the wait (kOk, or a failure other than
// the lock held), or kAccessDenied when the deadline passed.
ExclusiveOpen WaitOnce(int opened, std::string_view dos_path, const char* mode, const RetryPlan& plan, Links links,
                       long deadline_ms) {
  auto wait = std::make_shared<LockWait>();
  wait->descriptor = opened;
  if (!StartLockingThread(wait)) close(opened);
  std::unique_lock<std::mutex> guard(wait->mutex);
  while (wait->state == LockWait::State::kWaiting) {
    const long left_ms = deadline_ms - MonotonicMs();
    if (left_ms <= 0) break;
    wait->settled.wait_for(guard, std::chrono::milliseconds(std::min<long>(left_ms, plan.serve_every_milliseconds)));
    if (wait->state != LockWait::State::kWaiting) break;
    guard.unlock();
    ExclusiveOpen attempt = OpenExclusive(dos_path, mode, Creation::kExistingOnly, links);
    guard.lock();
    if (attempt.result != Result::kAccessDenied) {
      if (wait->state == LockWait::State::kLocked) close(wait->descriptor);
      wait->state = LockWait::State::kEnded;
      return attempt;
    }
    if (plan.serve == nullptr) continue;
    guard.unlock();
    plan.serve();
    guard.lock();
  }
  if (wait->state == LockWait::State::kLocked) return ExclusiveOpen{nullptr, wait->descriptor, Result::kOk};
  const Result result = wait->state == LockWait::State::kFailed ? Result::kFailed : Result::kAccessDenied;
  wait->state = LockWait::State::kEnded;
  return Failure(result);
}

// Opens the existing file and waits for its lock until the deadline.
ExclusiveOpen OpenWaitingForTheLock(std::string_view dos_path, const char* mode, const RetryPlan& plan, Links links,
                                    long deadline_ms) {
  const std::string native_path = NativePath(dos_path);
  for (;;) {
    RegularDescriptor opened = OpenRegularDescriptor(native_path, O_RDWR, 0666, links);
    if (opened.result != Result::kOk) return Failure(opened.result);
    const ExclusiveOpen waited = WaitOnce(opened.descriptor, dos_path, mode, plan, links, deadline_ms);
    if (waited.result != Result::kOk || waited.stream != nullptr) return waited;
    UniqueDescriptor descriptor(waited.handle);  // locked by the locking thread
    if (StillAtPath(descriptor.Get(), native_path)) return AttachStream(std::move(descriptor), mode);
  }
}

}  // namespace

ExclusiveOpen OpenExclusive(std::string_view dos_path, const char* mode, Creation creation, Links links) {
  // Close-on-exec (added by the regular open): a child program must not
  // inherit the lock.
  int flags = O_RDWR | (creation == Creation::kCreateWhenMissing ? O_CREAT : 0);
  RegularDescriptor opened = OpenRegularDescriptor(NativePath(dos_path), flags, 0666, links);
  if (opened.result != Result::kOk) return Failure(opened.result);
  UniqueDescriptor descriptor(opened.descriptor);  // closed when the attempt is given up
  if (FaultStrikes(FaultKind::kLock)) return Failure(Result::kFailed);
  if (flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
    return Failure(errno == EWOULDBLOCK ? Result::kAccessDenied : Result::kFailed);
  }
  return AttachStream(std::move(descriptor), mode);
}

void CloseExclusive(FILE* stream) {
  if (stream != nullptr) fclose(stream);
}

DirectoryLock LockDirectory(std::string_view dos_path) {
  const int descriptor = open(NativePath(dos_path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    const Result why = errno == ENOENT                      ? Result::kNotFound
                       : errno == ELOOP || errno == ENOTDIR ? Result::kNotPlainFile
                                                            : Result::kFailed;
    return DirectoryLock{-1, why};
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const Result why = errno == EWOULDBLOCK ? Result::kAccessDenied : Result::kFailed;
    close(descriptor);
    return DirectoryLock{-1, why};
  }
  return DirectoryLock{descriptor, Result::kOk};
}

void ReleaseDirectoryLock(int handle) {
  if (handle >= 0) close(handle);
}

ExclusiveOpen OpenExclusiveRetrying(std::string_view dos_path, const char* mode, const RetryPlan& plan, Links links) {
  const long deadline_ms = MonotonicMs() + plan.wait_milliseconds;
  ExclusiveOpen attempt = OpenExclusive(dos_path, mode, Creation::kExistingOnly, links);
  if (attempt.result == Result::kAccessDenied) {
    attempt = OpenWaitingForTheLock(dos_path, mode, plan, links, deadline_ms);
  }
  if (attempt.result != Result::kOk) attempt = OpenExclusive(dos_path, mode, Creation::kCreateWhenMissing, links);
  return attempt;
}

}  // namespace platform
