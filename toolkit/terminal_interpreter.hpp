// The toolkit's ANSI and AVATAR interpreter: turns the bytes the caller is
// sent (door output and screen files alike) into ScreenModel changes.
// Sequences split across Feed calls resume where they stopped; unknown or
// over-long sequences are dropped; no input can write outside the model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/screen_model.hpp"

namespace toolkit {

class TerminalInterpreter {
 public:
  explicit TerminalInterpreter(ScreenModel& screen);

  void Feed(const uint8_t* bytes, size_t length);
  void Reset();  // forget a partial sequence

  // Counts the commands that set the attribute (SGR, AVATAR 22 1, form feed),
  // so the toolkit can follow the colour a screen file leaves behind.
  uint32_t AttributeChanges() const { return attribute_changes_; }

 private:
  ScreenModel& screen_;
  uint32_t attribute_changes_ = 0;
  // The parser's state lives here (see the .cpp).
  int state_ = 0;
  int parameters_[16] = {};
  int parameter_count_ = 0;
  bool parameter_present_ = false;
  uint8_t avatar_bytes_[8] = {};
  int avatar_count_ = 0;
  int avatar_needed_ = 0;
  int saved_row_ = 1;
  int saved_column_ = 1;
};

}  // namespace toolkit
