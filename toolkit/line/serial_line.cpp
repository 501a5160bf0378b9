// A serial line: termios at the caller's speed, raw, hardware flow control;
// the carrier is read from DCD, and hanging up drops DTR until the carrier
// goes or 5 seconds pass. Around a child program the door's descriptor is
// closed and opened again afterwards; the protocol driver gets a descriptor
// of its own on the device as its standard handles. HUPCL is kept off while
// the door runs, so that no close drops DTR: the caller stays on through a
// child program. At every way out the device gets back the settings the
// door found, HUPCL included: a caller can be on the line at the door's start
// only when HUPCL was off or another program (the BBS) keeps the device
// open, and either way that stays so.
//
// A device without carrier detect (a pseudo-terminal has no modem lines; a
// three-wire cable leaves DCD low) cannot tell that the caller left: when
// DCD is not up as the door opens the line, the carrier counts as present
// for the whole call, and a hang-up does not wait for it to go. Such a line
// ends on a read or write error, SIGHUP, or the inactivity timeout.
#include "toolkit/line/serial_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/owned.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line_output.hpp"

namespace toolkit {
namespace {

constexpr int kHangUpWaitMs = 5000;
// How long the last bytes may take to leave before the found settings go back.
constexpr int kRestoreDrainMs = 10000;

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

// The device opened without waiting for a carrier and without becoming the
// door's controlling terminal; -1 with errno set when it cannot be.
int OpenWithoutWaiting(const std::string& device) {
  return open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Puts the door's settings on the device: raw at the speed, RTS/CTS flow
// control, carrier from DCD, no hang-up on close.
void SetDoorSettings(int descriptor, const termios& found, uint32_t bps) {
  termios settings = found;
  cfmakeraw(&settings);
  settings.c_cflag |= CREAD | CRTSCTS;
  settings.c_cflag &= ~(CLOCAL | HUPCL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, SpeedOf(bps));
  cfsetospeed(&settings, SpeedOf(bps));
  tcsetattr(descriptor, TCSANOW, &settings);
}

// Opens the device with the door's settings; found receives the settings
// it had. None, with errno set, when it cannot be opened (ENOTTY: it is no
// terminal).
platform::UniqueDescriptor OpenDevice(const std::string& device, uint32_t bps, termios* found) {
  platform::UniqueDescriptor descriptor(OpenWithoutWaiting(device));
  if (!descriptor.Valid()) return descriptor;
  if (tcgetattr(descriptor.Get(), found) != 0) {
    int error = errno;
    descriptor.Reset();
    errno = error;
    return descriptor;
  }
  SetDoorSettings(descriptor.Get(), *found, bps);
  return descriptor;
}

// True when the device has modem lines and DCD is up.
bool CarrierUp(int descriptor) {
  int status = 0;
  return ioctl(descriptor, TIOCMGET, &status) == 0 && (status & TIOCM_CAR) != 0;
}

class SerialLine final : public Line {
 public:
  // found: the device's settings as the door found them, put back by Restore.
  SerialLine(std::string device, uint32_t bps, platform::UniqueDescriptor descriptor, const termios& found)
      : device_(std::move(device)),
        bps_(bps),
        descriptor_(std::move(descriptor)),
        found_(found),
        carrier_detect_(CarrierUp(descriptor_.Get())) {}
  ~SerialLine() override { Restore(); }

  // A write that stalls (flow control held, a modem gone quiet) for too
  // long, or fails once the carrier has dropped, is a carrier loss.
  bool Write(const uint8_t* bytes, size_t length) override {
    return CarrierPresent() && WriteFully(OutputDescriptor::NonBlocking(descriptor_.Get()), bytes, length,
                                          kWriteStallMs, CurrentWriteWatch());
  }

  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    if (!CarrierPresent()) return -1;
    short revents = 0;
    Readiness readiness = AwaitDescriptor(descriptor_.Get(), POLLIN, timeout_ms, &revents);
    if (readiness == Readiness::kFailed) return -1;
    if (readiness != Readiness::kReady) return 0;  // nothing came, or an ending signal for the kernel
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    ssize_t count = ::read(descriptor_.Get(), buffer, capacity);
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
  }

  void DiscardInput(int quiet_ms, int max_ms) override { DiscardUntilQuiet(quiet_ms, max_ms); }

  int PollDescriptor() const override { return descriptor_.Get(); }
  void DiscardOutput() override { tcflush(descriptor_.Get(), TCOFLUSH); }
  void Drain(int timeout_ms) override { WaitUntilSent(descriptor_.Get(), timeout_ms); }

  void HangUp() override {
    int dtr = TIOCM_DTR;
    ioctl(descriptor_.Get(), TIOCMBIC, &dtr);
    for (int waited = 0; waited < kHangUpWaitMs && carrier_detect_ && CarrierUp(descriptor_.Get()); waited += 100) {
      timespec pause{0, 100 * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }

  void Release() override { descriptor_.Reset(); }

  // The driver's own descriptor waits for its reads and writes (no O_NONBLOCK).
  void BeginChildTalk() override {
    termios found{};
    child_descriptor_ = OpenDevice(device_, bps_, &found);
    const int child = child_descriptor_.Get();
    if (child >= 0) fcntl(child, F_SETFL, fcntl(child, F_GETFL) & ~O_NONBLOCK);
  }

  int ChildDescriptor() const override { return child_descriptor_.Get(); }

  void Reacquire() override {
    child_descriptor_.Reset();
    termios found{};
    if (!descriptor_.Valid()) descriptor_ = OpenDevice(device_, bps_, &found);
  }

  // The settings as found, once what the door sent has left at the door's
  // speed (a found speed of its own would otherwise garble the last bytes).
  void Restore() override {
    if (restored_) return;
    platform::UniqueDescriptor opened_here;  // for the restore alone, closed after it
    if (!descriptor_.Valid()) opened_here.Reset(OpenWithoutWaiting(device_));
    const int descriptor = descriptor_.Valid() ? descriptor_.Get() : opened_here.Get();
    if (descriptor < 0) return;
    WaitUntilSent(descriptor, kRestoreDrainMs);
    restored_ = tcsetattr(descriptor, TCSANOW, &found_) == 0;
  }

 private:
  // The carrier as the door sees it: DCD, on a line that has carrier detect.
  bool CarrierPresent() const { return !carrier_detect_ || CarrierUp(descriptor_.Get()); }

  std::string device_;
  uint32_t bps_;
  platform::UniqueDescriptor descriptor_;
  termios found_;
  // DCD was up as the door opened the line: its dropping is a carrier loss.
  bool carrier_detect_;
  bool restored_ = false;
  platform::UniqueDescriptor child_descriptor_;
};

}  // namespace

const char* SerialDeviceForPort(int port) {
  char name[32];
  std::snprintf(name, sizeof name, "DINORO_COM%d", port + 1);
  const char* device = std::getenv(name);
  return device != nullptr && *device != '\0' ? device : nullptr;
}

std::unique_ptr<Line> OpenSerialLine(const char* device, uint32_t bps, std::string* failure) {
  termios found{};
  platform::UniqueDescriptor descriptor = OpenDevice(device, bps, &found);
  if (!descriptor.Valid()) {
    if (failure != nullptr) *failure = errno == ENOTTY ? "not a serial device" : std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<SerialLine>(device, bps, std::move(descriptor), found);
}

}  // namespace toolkit
