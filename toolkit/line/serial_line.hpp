// The caller's line on a serial device (a modem on a real COM port).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/line/line.hpp"

namespace toolkit {

// The device the environment maps the port to: DINORO_COM<n> for COM n
// (port 0 is COM1), e.g. DINORO_COM1=/dev/ttyS0. Null when none is set.
const char* SerialDeviceForPort(int port);

// Opens the device raw at the given speed, carrier from DCD, DTR dropped to
// hang up; its settings as found are put back by Restore and when the line
// goes. Null when it cannot be opened; failure (if given) then says why.
std::unique_ptr<Line> OpenSerialLine(const char* device, uint32_t bps, std::string* failure = nullptr);

}  // namespace toolkit
