// A serial line: termios at the caller's speed, raw, hardware flow control;
// the carrier is read from DCD, and hanging up drops DTR until the carrier
// goes or 5 seconds pass. Around a child program the device is closed so the
// protocol driver can open it, and opened again afterwards.
#include "toolkit/serial_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace toolkit {
namespace {

constexpr int kHangUpWaitMs = 5000;

speed_t SpeedOf(uint32_t bps) {
  switch (bps) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B38400;
  }
}

int OpenDevice(const std::string& device, uint32_t bps) {
  int descriptor = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) {
    close(descriptor);
    return -1;
  }
  cfmakeraw(&settings);
  settings.c_cflag |= CREAD | CRTSCTS | HUPCL;
  settings.c_cflag &= ~CLOCAL;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, SpeedOf(bps));
  cfsetospeed(&settings, SpeedOf(bps));
  tcsetattr(descriptor, TCSANOW, &settings);
  return descriptor;
}

bool CarrierPresent(int descriptor) {
  int status = 0;
  if (ioctl(descriptor, TIOCMGET, &status) != 0) return true;  // a device without modem lines
  return (status & TIOCM_CAR) != 0;
}

class SerialLine final : public Line {
 public:
  SerialLine(std::string device, uint32_t bps, int descriptor)
      : device_(std::move(device)), bps_(bps), descriptor_(descriptor) {}
  ~SerialLine() override {
    if (descriptor_ >= 0) close(descriptor_);
  }

  bool Write(const uint8_t* bytes, size_t length) override {
    if (!CarrierPresent(descriptor_)) return false;
    while (length > 0) {
      ssize_t written = ::write(descriptor_, bytes, length);
      if (written > 0) {
        bytes += written;
        length -= static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EAGAIN) {
        pollfd waiting{descriptor_, POLLOUT, 0};
        if (poll(&waiting, 1, 1000) >= 0 && CarrierPresent(descriptor_)) continue;
      }
      return false;
    }
    return true;
  }

  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    if (!CarrierPresent(descriptor_)) return -1;
    pollfd waiting{descriptor_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout_ms);
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    if (waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    ssize_t count = ::read(descriptor_, buffer, capacity);
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
  }

  int PollDescriptor() const override { return descriptor_; }
  void DiscardOutput() override { tcflush(descriptor_, TCOFLUSH); }
  void Drain(int /*timeout_ms*/) override { tcdrain(descriptor_); }

  void HangUp() override {
    int dtr = TIOCM_DTR;
    ioctl(descriptor_, TIOCMBIC, &dtr);
    for (int waited = 0; waited < kHangUpWaitMs && CarrierPresent(descriptor_); waited += 100) {
      timespec pause{0, 100 * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }

  void Release() override {
    close(descriptor_);
    descriptor_ = -1;
  }

  void Reacquire() override {
    if (descriptor_ < 0) descriptor_ = OpenDevice(device_, bps_);
  }

 private:
  std::string device_;
  uint32_t bps_;
  int descriptor_;
};

}  // namespace

const char* SerialDeviceForPort(int port) {
  char name[32];
  std::snprintf(name, sizeof name, "DINORO_COM%d", port + 1);
  const char* device = std::getenv(name);
  return device != nullptr && *device != '\0' ? device : nullptr;
}

std::unique_ptr<Line> OpenSerialLine(const char* device, uint32_t bps) {
  int descriptor = OpenDevice(device, bps);
  if (descriptor < 0) return nullptr;
  return std::make_unique<SerialLine>(device, bps, descriptor);
}

}  // namespace toolkit
