// Resources that give themselves back: a descriptor, a stream, a directory
// stream and a child process, each owned by one object and closed (or
// reaped) when that object goes, on every way out. Move-only.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <utility>

namespace platform {

// A file descriptor, closed when its owner goes; -1 holds none.
class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueDescriptor() { Reset(); }

  int Get() const { return descriptor_; }
  bool Valid() const { return descriptor_ >= 0; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() { return std::exchange(descriptor_, -1); }
  // Closes the descriptor held and takes the one given. False when the close
  // failed (on a file: what was written may not have reached it).
  bool Reset(int descriptor = -1);

 private:
  int descriptor_ = -1;
};

// A stdio stream, closed when its owner goes.
class UniqueStream {
 public:
  UniqueStream() = default;
  explicit UniqueStream(std::FILE* stream) : stream_(stream) {}
  UniqueStream(UniqueStream&& other) noexcept : stream_(other.Release()) {}
  UniqueStream& operator=(UniqueStream&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueStream() { Reset(); }

  std::FILE* Get() const { return stream_; }
  bool Valid() const { return stream_ != nullptr; }
  std::FILE* Release() { return std::exchange(stream_, nullptr); }
  // Closes the stream held and takes the one given; false when the close failed.
  bool Reset(std::FILE* stream = nullptr);

 private:
  std::FILE* stream_ = nullptr;
};

// A directory stream, closed when its owner goes.
class UniqueDirectory {
 public:
  UniqueDirectory() = default;
  explicit UniqueDirectory(DIR* directory) : directory_(directory) {}
  UniqueDirectory(UniqueDirectory&& other) noexcept : directory_(std::exchange(other.directory_, nullptr)) {}
  UniqueDirectory& operator=(UniqueDirectory&& other) noexcept;
  ~UniqueDirectory() { Reset(); }

  DIR* Get() const { return directory_; }
  bool Valid() const { return directory_ != nullptr; }
  void Reset(DIR* directory = nullptr);

 private:
  DIR* directory_ = nullptr;
};

// Memory shared with the door's children (anonymous, MAP_SHARED), unmapped
// when its owner goes.
class SharedMemory {
 public:
  SharedMemory() = default;
  // Maps size bytes, zeroed; none (Valid false) when the map fails.
  explicit SharedMemory(size_t size);
  SharedMemory(SharedMemory&& other) noexcept : address_(std::exchange(other.address_, nullptr)), size_(other.size_) {}
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  ~SharedMemory() { Reset(); }

  void* Get() const { return address_; }
  bool Valid() const { return address_ != nullptr; }
  void Reset();

 private:
  void* address_ = nullptr;
  size_t size_ = 0;
};

// A child process of the door, reaped when its owner goes: it is given up
// to the grace time to end by itself and is killed (SIGKILL) after that, so
// no child outlives its owner unreaped.
class OwnedChild {
 public:
  OwnedChild() = default;
  OwnedChild(pid_t child, int grace_ms) : child_(child), grace_ms_(grace_ms) {}
  OwnedChild(OwnedChild&& other) noexcept : child_(std::exchange(other.child_, -1)), grace_ms_(other.grace_ms_) {}
  OwnedChild& operator=(OwnedChild&& other) noexcept;
  ~OwnedChild() { End(); }

  pid_t Get() const { return child_; }
  bool Running() const { return child_ > 0; }
  // Waits up to the grace time for the child to end, kills it when it has
  // not, and reaps it.
  void End();

 private:
  pid_t child_ = -1;
  int grace_ms_ = 0;
};

}  // namespace platform
