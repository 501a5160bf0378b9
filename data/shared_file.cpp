// The share-aware open over the platform's exclusive lock, with the bounded
// retry that keeps the toolkit's kernel served. Touches only the file named.
#include "data/shared_file.hpp"

#include "platform/exclusive_open.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/session/clock.hpp"

namespace data {

// Retries while the file is held, then makes the creating last attempt.
SharedFile OpenSharedFile(const char* path, const char* mode, platform::Links links) {
  // A monotonic clock bounds the wait: a clock set back (or held by a test)
  // cannot make it endless.
  const long deadline_ms = toolkit::MonotonicMs() + 1000L * SharedOpenWaitSeconds;
  platform::ExclusiveOpen attempt = platform::OpenExclusive(path, mode, platform::Creation::kExistingOnly, links);
  while (attempt.result == platform::Result::kAccessDenied && toolkit::MonotonicMs() < deadline_ms) {
    // DoorSleep runs DoorKernel and blocks until the next attempt, so the
    // caller, the time limits and the sysop's keys are served meanwhile.
    DoorSleep(SharedOpenRetryMilliseconds);
    attempt = platform::OpenExclusive(path, mode, platform::Creation::kExistingOnly, links);
  }
  if (attempt.result != platform::Result::kOk) {
    attempt = platform::OpenExclusive(path, mode, platform::Creation::kCreateWhenMissing, links);
  }
  SharedFile file;
  if (attempt.result == platform::Result::kOk) {
    file.stream = attempt.stream;
    file.handle = attempt.handle;
  }
  return file;
}

// Closes the stream and forgets it.
void CloseSharedFile(SharedFile& file) {
  platform::CloseExclusive(file.stream);
  file = SharedFile{};
}

}  // namespace data
