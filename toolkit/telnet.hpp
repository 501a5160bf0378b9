// Telnet handling on a raw telnet socket: byte 255 doubled on the way out;
// on the way in IAC IAC gives 255, option negotiation and subnegotiation are
// taken out, and the NUL after CR is dropped. Pure: the state carries a
// command split across two reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace toolkit {

class TelnetFilter {
 public:
  // Filters received bytes in place; returns how many remain.
  size_t FilterInput(uint8_t* bytes, size_t length);
  // Appends the bytes to send with every 255 doubled.
  static void EscapeOutput(const uint8_t* bytes, size_t length, std::string& out);

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand, kAfterCarriageReturn };
  State state_ = State::kData;
};

}  // namespace toolkit
