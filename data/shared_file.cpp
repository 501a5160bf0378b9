// The share-aware open over the platform's exclusive lock, with the bounded
// retry that keeps the toolkit's kernel served. Touches only the file named.
#include "data/shared_file.hpp"

#include "platform/exclusive_open.hpp"
#include "toolkit/door_toolkit.hpp"

namespace data {

// Retries while the file is held, then makes the creating last attempt.
SharedFile OpenSharedFile(const char* path, const char* mode, platform::Links links) {
  // DoorSleep(0) runs DoorKernel once without sleeping, so the caller, the
  // time limits and the sysop's keys are served while the lock is waited for.
  constexpr platform::RetryPlan kPlan{SharedOpenWaitSeconds * 1000, SharedOpenServeEveryMilliseconds,
                                      [] { DoorSleep(0); }};
  const platform::ExclusiveOpen attempt = platform::OpenExclusiveRetrying(path, mode, kPlan, links);
  SharedFile file;
  file.result = attempt.result;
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
