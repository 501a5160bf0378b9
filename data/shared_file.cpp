// The share-aware open over the platform's exclusive lock, with the bounded
// retry that keeps the toolkit's kernel served. Touches only the file named.
#include "data/shared_file.hpp"

#include "platform/exclusive_open.hpp"
#include "toolkit/door_toolkit.hpp"

namespace data {

// Retries while the file is held, then makes the creating last attempt.
SharedFile OpenSharedFile(const char* path, const char* mode, platform::Links links) {
  // DoorSleep runs DoorKernel and blocks until the next attempt, so the
  // caller, the time limits and the sysop's keys are served meanwhile.
  constexpr platform::RetryPlan kPlan{SharedOpenWaitSeconds * 1000, SharedOpenFirstRetryMilliseconds,
                                      SharedOpenLongestRetryMilliseconds, &DoorSleep};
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
