// The toolkit's ANSI and AVATAR interpreter: turns the bytes the caller is
// sent (door output and screen files alike) into ScreenModel changes.
// Sequences split across Feed calls resume where they stopped; unknown or
// over-long sequences are dropped; no input can write outside the model.
//
// Parsing (bytes to sequences) runs from constant state tables; meaning
// (sequences to model changes) from constant command tables, both in the .cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/screen/screen_model.hpp"

namespace toolkit {

struct AvatarCommand;  // one entry of the .cpp's AVATAR command table

// The numeric parameters of one ESC [ sequence. A parameter left out (as
// both in "ESC [ ; H") is kept apart from an explicit 0; read them through
// Get, which gives the default for a missing one and at least the minimum.
struct CsiParameters {
  static constexpr int kCapacity = 16;
  static constexpr int32_t kMissing = -1;
  static constexpr int32_t kLargest = 9999;  // larger values saturate here

  std::array<int32_t, kCapacity> values{};
  int count = 0;

  int32_t Get(int index, int32_t missing_value, int32_t minimum) const;
};

class TerminalInterpreter {
 public:
  explicit TerminalInterpreter(ScreenModel& screen);

  void Feed(const uint8_t* bytes, size_t length);
  void Reset();  // forget a partial sequence

  // Counts the commands that set the attribute (SGR, form feed, AVATAR 22 1,
  // 22 2, and the area fills 22 12 and 22 13, which leave their attribute in
  // force), so the toolkit can follow the colour a screen file leaves behind.
  uint32_t AttributeChanges() const { return attribute_changes_; }

  // How many bytes an AVATAR command may carry: 22 25 takes a length, up to
  // 255 pattern bytes and a count.
  static constexpr int kAvatarArgumentCapacity = 1 + 255 + 1;

  // The parser's states; named here so that the .cpp's state tables can use them.
  enum class State : uint8_t { kGround, kAfterEscape, kCsi, kCsiIgnore, kAvatarCommand, kAvatarArguments };

 private:
  void Step(uint8_t byte);
  void StartCsi();
  void CollectDigit(uint8_t digit);
  void NextParameter();
  void DispatchCsi(uint8_t final_byte);
  void StartAvatarCommand(const AvatarCommand* command);
  void CollectAvatarArgument(uint8_t byte);
  void DispatchAvatar();

  ScreenModel& screen_;
  uint32_t attribute_changes_ = 0;
  State state_ = State::kGround;
  // ESC [: the parameters so far; too many of them make the sequence be dropped.
  CsiParameters parameters_;
  bool parameters_overflow_ = false;
  // AVATAR 22 x and 25: the command and the argument bytes it still needs.
  const AvatarCommand* avatar_command_ = nullptr;
  std::array<uint8_t, kAvatarArgumentCapacity> avatar_arguments_{};
  int avatar_count_ = 0;
  int avatar_needed_ = 0;
};

}  // namespace toolkit
