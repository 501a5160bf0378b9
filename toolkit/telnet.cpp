// The telnet filter.
#include "toolkit/telnet.hpp"

namespace toolkit {
namespace {

// Runs received bytes through a small state machine that keeps data and drops telnet commands, and
// doubles byte 255 in what is sent. Only the input side has state: state_ lasts between calls, so
// a filter must see the bytes of one connection in order. Escaping is static and appends to the
// given string.
constexpr uint8_t kIac = 255;
constexpr uint8_t kSe = 240;
constexpr uint8_t kSb = 250;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
constexpr uint8_t kCarriageReturn = 13;

}  // namespace

// Compacts in place: kept never passes i, so a write cannot overtake an unread byte. For example
// 65, 255, 251, 1, 66 becomes 65, 66 and the count is 2.
size_t TelnetFilter::FilterInput(uint8_t* bytes, size_t length) {
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    switch (state_) {
      case State::kAfterCarriageReturn:
        state_ = State::kData;
        if (byte == 0) break;  // CR NUL is a lone CR
        [[fallthrough]];
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          bytes[kept++] = byte;
          if (byte == kCarriageReturn) state_ = State::kAfterCarriageReturn;
        }
        break;
      case State::kCommand:
        if (byte == kIac) {
          bytes[kept++] = kIac;
          state_ = State::kData;
        } else if (byte == kSb) {
          state_ = State::kSubnegotiation;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::kOption;
        } else {
          state_ = State::kData;  // a two-byte command (NOP, GA, AYT...)
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) state_ = State::kSubnegotiationCommand;
        break;
      case State::kSubnegotiationCommand:
        // Only 255 followed by 240 ends the block; a doubled 255 inside it is payload and stays
        // dropped.
        state_ = byte == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
  return kept;
}

void TelnetFilter::EscapeOutput(const uint8_t* bytes, size_t length, std::string& out) {
  for (size_t i = 0; i < length; ++i) {
    out.push_back(static_cast<char>(bytes[i]));
    if (bytes[i] == kIac) out.push_back(static_cast<char>(kIac));
  }
}

}  // namespace toolkit
