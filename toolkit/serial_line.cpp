// A serial line: termios at the caller's speed, raw, hardware flow control;
// the carrier is read from DCD, and hanging up drops DTR until the carrier
// goes or 5 seconds pass. Around a child program the door's descriptor is
// closed and opened again afterwards; the protocol driver gets a descriptor
// of its own on the device as its standard handles. HUPCL is kept off, so
// that no close drops DTR: the caller stays on through a child program and
// after the door returns to the BBS; only a hang-up ends the call.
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

#include "toolkit/host_signals.hpp"
#include "toolkit/line_output.hpp"

namespace toolkit {
namespace {

constexpr int kHangUpWaitMs = 5000;
constexpr int kWriteStallMs = 30000;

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
  settings.c_cflag |= CREAD | CRTSCTS;
  settings.c_cflag &= ~(CLOCAL | HUPCL);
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
    if (child_descriptor_ >= 0) close(child_descriptor_);
  }

  // A write that stalls (flow control held, a modem gone quiet) for too
  // long, or fails once the carrier has dropped, is a carrier loss.
  bool Write(const uint8_t* bytes, size_t length) override {
    return CarrierPresent(descriptor_) && WriteFully(descriptor_, bytes, length, kWriteStallMs);
  }

  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    if (!CarrierPresent(descriptor_)) return -1;
    short revents = 0;
    Readiness readiness = AwaitDescriptor(descriptor_, POLLIN, timeout_ms, &revents);
    if (readiness == Readiness::kFailed) return -1;
    if (readiness != Readiness::kReady) return 0;  // nothing came, or an ending signal for the kernel
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    ssize_t count = ::read(descriptor_, buffer, capacity);
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
  }

  void DiscardInput(int quiet_ms, int max_ms) override { DiscardUntilQuiet(quiet_ms, max_ms); }

  int PollDescriptor() const override { return descriptor_; }
  void DiscardOutput() override { tcflush(descriptor_, TCOFLUSH); }
  void Drain(int timeout_ms) override { WaitUntilSent(descriptor_, timeout_ms); }

  void HangUp() override {
    int dtr = TIOCM_DTR;
    ioctl(descriptor_, TIOCMBIC, &dtr);
    for (int waited = 0; waited < kHangUpWaitMs && CarrierPresent(descriptor_); waited += 100) {
      timespec pause{0, 100 * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }

  void Release() override {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }

  // The driver's own descriptor waits for its reads and writes (no O_NONBLOCK).
  void BeginChildTalk() override {
    child_descriptor_ = OpenDevice(device_, bps_);
    if (child_descriptor_ >= 0) fcntl(child_descriptor_, F_SETFL, fcntl(child_descriptor_, F_GETFL) & ~O_NONBLOCK);
  }

  int ChildDescriptor() const override { return child_descriptor_; }

  void Reacquire() override {
    if (child_descriptor_ >= 0) close(child_descriptor_);
    child_descriptor_ = -1;
    if (descriptor_ < 0) descriptor_ = OpenDevice(device_, bps_);
  }

 private:
  std::string device_;
  uint32_t bps_;
  int descriptor_;
  int child_descriptor_ = -1;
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
