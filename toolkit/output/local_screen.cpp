// LocalScreen, its interpreter and the caller's terminal mode.
#include "toolkit/output/local_screen.hpp"

#include "toolkit/control/door_control.hpp"
#include "toolkit/output/drawing.hpp"

// Holds the one screen model and the interpreter that draws on it, along with the colour the
// drawing operations compare against. Bytes given to EchoLocally pass through the interpreter into
// the model, and a colour they set is copied back to CurrentAttribute.
int16_t CurrentAttribute = -1;

namespace toolkit {
namespace {

ScreenModel local_screen;
TerminalInterpreter local_interpreter{local_screen};

}  // namespace

ScreenModel& LocalScreen() { return local_screen; }

void EchoLocally(const void* bytes, size_t length) {
  uint32_t changes_before = local_interpreter.AttributeChanges();
  local_interpreter.Feed(static_cast<const uint8_t*>(bytes), length);
  // Goes by the count of changes, so text without colour codes leaves CurrentAttribute alone, even
  // at -1.
  if (local_interpreter.AttributeChanges() != changes_before) CurrentAttribute = local_screen.Attribute();
}

CallerMode CurrentCallerMode() {
  if (DoorControl.AvatarMode) return CallerMode::kAvatar;
  if (DoorControl.AnsiMode) return CallerMode::kAnsi;
  return CallerMode::kPlain;
}

void ResetLocalScreen() {
  // Assigned in place, because the interpreter stays bound to this same object.
  local_screen = ScreenModel();
  local_interpreter.Reset();
  CurrentAttribute = -1;
}

}  // namespace toolkit
