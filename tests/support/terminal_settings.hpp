// Test support: a terminal's settings as text, every field of the termios
// struct, so that two settings compare whole and a difference shows by name;
// and a pseudo-terminal standing in for a serial device.
#pragma once

#include <termios.h>

#include <string>

namespace test_support {

// Every field: the four flag words, the line discipline, each control
// character and both speeds.
std::string DescribeSettings(const termios& settings);

// Settings a host might leave on a line, unlike anything the door sets:
// canonical input with echo and IEXTEN, output processing, XON/XOFF, no
// hardware flow control, 7 bits with parity, HUPCL on, 9600 bps, odd
// control characters.
termios HostLineSettings(const termios& base);

// A pseudo-terminal standing in for a serial device, with the host's line
// settings on it. The test keeps the device open, as a BBS that handed the
// caller over does; the caller's side is the master.
class StandInDevice {
 public:
  StandInDevice();
  ~StandInDevice();
  StandInDevice(const StandInDevice&) = delete;
  StandInDevice& operator=(const StandInDevice&) = delete;

  // False when no pseudo-terminal could be had.
  bool Ready() const { return device_ >= 0; }
  const std::string& Name() const { return name_; }
  int Caller() const { return caller_; }
  // The caller's side closed: the other end of the line hangs up.
  void CloseCaller();
  // The settings as the door will find them, and as they are now.
  std::string Found() const { return found_; }
  std::string Current() const { return DescribeSettings(Settings()); }
  termios Settings() const;

 private:
  int caller_ = -1;
  int device_ = -1;
  std::string name_;
  std::string found_;
};

}  // namespace test_support
