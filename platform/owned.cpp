// The owned resources' closes and the child's end.
#include "platform/owned.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/spawn.hpp"

namespace platform {

bool UniqueDescriptor::Reset(int descriptor) {
  // Swapped before the close, so the new descriptor is held even when closing the old one fails.
  const int held = std::exchange(descriptor_, descriptor);
  return held < 0 || ::close(held) == 0;
}

bool UniqueStream::Reset(std::FILE* stream) {
  std::FILE* held = std::exchange(stream_, stream);
  return held == nullptr || std::fclose(held) == 0;
}

UniqueDirectory& UniqueDirectory::operator=(UniqueDirectory&& other) noexcept {
  if (this != &other) Reset(std::exchange(other.directory_, nullptr));
  return *this;
}

void UniqueDirectory::Reset(DIR* directory) {
  DIR* held = std::exchange(directory_, directory);
  if (held != nullptr) closedir(held);
}

SharedMemory::SharedMemory(size_t size) : size_(size) {
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, not with the null that Valid and Reset test for.
  address_ = mapped == MAP_FAILED ? nullptr : mapped;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    // Unmapped first, while size_ still gives the length of the old mapping.
    Reset();
    address_ = std::exchange(other.address_, nullptr);
    size_ = other.size_;
  }
  return *this;
}

void SharedMemory::Reset() {
  if (address_ != nullptr) munmap(address_, size_);
  address_ = nullptr;
}

OwnedChild& OwnedChild::operator=(OwnedChild&& other) noexcept {
  if (this != &other) {
    End();
    child_ = std::exchange(other.child_, -1);
    grace_ms_ = other.grace_ms_;
  }
  return *this;
}

void OwnedChild::End() {
  // Given -1, kill and waitpid would act on other processes, not on one child.
  if (child_ <= 0) return;
  // The wait leaves the child unreaped, so kill cannot hit a reused number; with a grace of 0, a
  // child still running is killed at once.
  if (!AwaitChildExit(child_, grace_ms_)) kill(child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  // A later End, such as the destructor's, then does nothing.
  child_ = -1;
}

}  // namespace platform
