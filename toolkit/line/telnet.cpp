// The telnet filter: option negotiation, NVT line ends and doubled 255.
#include "toolkit/line/telnet.hpp"

namespace toolkit {
namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;

constexpr uint8_t kNul = 0;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// What the door does itself: it echoes the caller's keys, never sends
// go-ahead, and sends binary.
bool DoorMay(uint8_t option) { return option == kBinary || option == kEcho || option == kSuppressGoAhead; }

// What the door lets the client do: send binary and leave out go-ahead. A
// client that echoed would send the door's own screen back to it.
bool ClientMay(uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }

void AppendCommand(std::string& out, uint8_t verb, uint8_t option) {
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

}  // namespace

void TelnetFilter::OfferOptions(std::string& out) {
  for (uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    door_[option] = Option::kWantYes;
    AppendCommand(out, kWill, option);
  }
  client_[kBinary] = Option::kWantYes;
  AppendCommand(out, kDo, kBinary);
  client_[kTelnetTimingMark] = Option::kWantYes;
  AppendCommand(out, kDo, kTelnetTimingMark);
}

size_t TelnetFilter::FilterInput(uint8_t* bytes, size_t length, std::string& replies) {
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    switch (state_) {
      case State::kData: TakeData(byte, bytes, kept); break;
      case State::kCommand: TakeCommand(byte, bytes, kept); break;
      case State::kOption:
        TakeRequest(verb_, byte, replies);
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) state_ = State::kSubnegotiationCommand;
        break;
      case State::kSubnegotiationCommand:
        // IAC SE ends it; IAC IAC is a 255 inside it.
        state_ = byte == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
  return kept;
}

void TelnetFilter::EscapeOutput(const uint8_t* bytes, size_t length, std::string& out) const {
  const bool binary = DoorDoes(kBinary);
  for (size_t i = 0; i < length; ++i) {
    out.push_back(static_cast<char>(bytes[i]));
    if (bytes[i] == kIac) {
      out.push_back(static_cast<char>(kIac));
    } else if (bytes[i] == kCarriageReturn && !binary) {
      out.push_back(static_cast<char>(kNul));
    }
  }
}

// A data byte: kept, unless it is the NUL or LF that ends an NVT CR.
void TelnetFilter::TakeData(uint8_t byte, uint8_t* bytes, size_t& kept) {
  const bool ends_line_end = after_carriage_return_ && (byte == kNul || byte == kLineFeed);
  after_carriage_return_ = false;
  if (ends_line_end) return;
  if (byte == kIac) {
    state_ = State::kCommand;
    return;
  }
  bytes[kept++] = byte;
  after_carriage_return_ = byte == kCarriageReturn && !ClientDoes(kBinary);
}

// The byte after IAC: a doubled 255, the start of a request or of a
// subnegotiation, or a two-byte command (NOP, GA, AYT...), which is dropped.
void TelnetFilter::TakeCommand(uint8_t byte, uint8_t* bytes, size_t& kept) {
  state_ = State::kData;
  if (byte == kIac) {
    bytes[kept++] = kIac;
  } else if (byte == kSb) {
    state_ = State::kSubnegotiation;
  } else if (byte >= kWill && byte <= kDont) {
    verb_ = byte;
    state_ = State::kOption;
  }
}

// The client's WILL, WONT, DO or DONT for an option, answered by the Q
// method: a request that changes the option's state is agreed or refused,
// one that confirms the state (an acknowledgement, or the answer to the
// door's offer) is not answered.
void TelnetFilter::TakeRequest(uint8_t verb, uint8_t option, std::string& replies) {
  const bool client_side = verb == kWill || verb == kWont;
  if (client_side && option == kTelnetTimingMark && client_[kTelnetTimingMark] == Option::kWantYes) {
    SettleUnansweredOffers();
    return;
  }
  Option& side = client_side ? client_[option] : door_[option];
  const bool may = client_side ? ClientMay(option) : DoorMay(option);
  const uint8_t agree = client_side ? kDo : kWill;
  const uint8_t refuse = client_side ? kDont : kWont;
  const bool turn_on = verb == kWill || verb == kDo;
  if (turn_on) {
    if (side == Option::kNo) {
      side = may ? Option::kYes : Option::kNo;
      AppendCommand(replies, may ? agree : refuse, option);
    } else {
      side = Option::kYes;  // already on, or the door's offer agreed
    }
  } else {
    if (side == Option::kYes) AppendCommand(replies, refuse, option);
    side = Option::kNo;  // off, or the door's offer refused
  }
}

// The answer to the door's timing mark (WILL or WONT alike) comes after
// the client has answered every offer that changed anything for it: one it
// left unanswered it was doing already. The mark itself is over.
void TelnetFilter::SettleUnansweredOffers() {
  for (std::array<Option, 256>* side : {&door_, &client_}) {
    for (Option& option : *side) {
      if (option == Option::kWantYes) option = Option::kYes;
    }
  }
  client_[kTelnetTimingMark] = Option::kNo;
}

}  // namespace toolkit
