// Telnet work on a raw telnet socket, as BBS hosts do it. At start the door
// offers to echo, to suppress go-ahead and to send binary, and asks the
// client to send binary. Requests are answered by the Q method of RFC 1143
// (a state per option and side; an acknowledgement is never answered), so
// negotiation cannot loop; what the door does not do is refused. A client
// that the host has already brought into an option does not answer the
// door's offer of it, so the offers end with a timing mark: its answer
// comes after the answers to the offers, and an offer still unanswered then
// is in force already. In a
// direction where binary is not in force the line is an NVT one: a CR goes
// out as CR NUL, CR NUL and CR LF come in as one CR. Byte 255 is doubled
// both ways. Pure: bytes in, data bytes and replies out; the state carries a
// command or a CR split across two reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace toolkit {

// The timing-mark option, whose answer ends the door's offers.
inline constexpr uint8_t kTelnetTimingMark = 6;

class TelnetFilter {
 public:
  // Appends the door's offers and marks them awaiting the client's answer.
  void OfferOptions(std::string& out);
  // Filters received bytes in place and returns how many data bytes remain;
  // appends the answers to the client's requests to replies.
  size_t FilterInput(uint8_t* bytes, size_t length, std::string& replies);
  // Appends the bytes to send: every 255 doubled and, unless the door's
  // binary is in force, every CR followed by NUL.
  void EscapeOutput(const uint8_t* bytes, size_t length, std::string& out) const;

  // Whether the client has yet to answer the timing mark that ends the offers.
  bool AwaitingTimingMark() const { return client_[kTelnetTimingMark] == Option::kWantYes; }
  // Whether the door does the option (WILL agreed), and whether the client does (DO agreed).
  bool DoorDoes(uint8_t option) const { return door_[option] == Option::kYes; }
  bool ClientDoes(uint8_t option) const { return client_[option] == Option::kYes; }

 private:
  // One side of one option. The door never asks to turn an option off, so
  // the Q method's "want no" state and its queue are never needed.
  enum class Option : uint8_t { kNo, kYes, kWantYes };
  enum class State : uint8_t { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };

  void TakeData(uint8_t byte, uint8_t* bytes, size_t& kept);
  void TakeCommand(uint8_t byte, uint8_t* bytes, size_t& kept);
  void TakeRequest(uint8_t verb, uint8_t option, std::string& replies);
  void SettleUnansweredOffers();

  State state_ = State::kData;
  uint8_t verb_ = 0;  // WILL, WONT, DO or DONT awaiting its option byte
  bool after_carriage_return_ = false;
  std::array<Option, 256> door_{};    // what the door does: WILL / WONT
  std::array<Option, 256> client_{};  // what the client does: DO / DONT
};

}  // namespace toolkit
