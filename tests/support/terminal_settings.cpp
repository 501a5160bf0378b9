// Test support: termios fields as text, a host's line settings, and the
// stand-in device.
#include "tests/support/terminal_settings.hpp"

#include <pty.h>
#include <unistd.h>

#include <cstdio>

namespace test_support {

std::string DescribeSettings(const termios& settings) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o line %u ispeed %u ospeed %u cc",
                static_cast<unsigned>(settings.c_iflag), static_cast<unsigned>(settings.c_oflag),
                static_cast<unsigned>(settings.c_cflag), static_cast<unsigned>(settings.c_lflag),
                static_cast<unsigned>(settings.c_line), static_cast<unsigned>(cfgetispeed(&settings)),
                static_cast<unsigned>(cfgetospeed(&settings)));
  std::string described = text;
  // Values are in decimal and in index order, so a changed control character shows at its own
  // place in the text.
  for (cc_t character : settings.c_cc) described += " " + std::to_string(character);
  return described;
}

// The line discipline and the control characters not set below come from base; the input, output
// and local flags are replaced whole.
termios HostLineSettings(const termios& base) {
  termios settings = base;
  settings.c_iflag = ICRNL | IXON | IXANY | BRKINT;
  settings.c_oflag = OPOST | ONLCR;
  // The character size is a field of several bits, so CSIZE is cleared before CS7 goes in; CS7
  // added to CS8 would still read as CS8.
  settings.c_cflag = (settings.c_cflag & ~(CSIZE | CRTSCTS | CLOCAL)) | CS7 | PARENB | CREAD | HUPCL;
  settings.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  settings.c_cc[VMIN] = 3;
  settings.c_cc[VTIME] = 7;
  settings.c_cc[VERASE] = 8;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  return settings;
}

StandInDevice::StandInDevice() {
  char name[128];
  // On failure both descriptors stay at -1, which is what Ready() reports and the destructor
  // checks.
  if (openpty(&caller_, &device_, name, nullptr, nullptr) != 0) return;
  name_ = name;
  termios base{};
  tcgetattr(device_, &base);
  termios host = HostLineSettings(base);
  tcsetattr(device_, TCSANOW, &host);
  // Read back from the device rather than taken from host, because tcsetattr can succeed without
  // applying every field.
  found_ = Current();
}

StandInDevice::~StandInDevice() {
  CloseCaller();
  if (device_ >= 0) close(device_);
}

void StandInDevice::CloseCaller() {
  if (caller_ >= 0) close(caller_);
  // Marks the descriptor as closed, so the destructor's call after an explicit one does not close
  // a number that may have been reused.
  caller_ = -1;
}

termios StandInDevice::Settings() const {
  termios now{};
  tcgetattr(device_, &now);
  return now;
}

}  // namespace test_support
