// LocalScreen, its interpreter and the caller's terminal mode.
#include "toolkit/screen/local_screen.hpp"

#include "toolkit/door_toolkit.hpp"
#include "toolkit/session/session.hpp"

// Keeps the local screen in step with the bytes echoed to it, and CurrentAttribute, -1 until
// something sets it, in step with their colour codes.
int16_t CurrentAttribute = -1;

namespace toolkit {
ScreenModel& LocalScreen() { return session.local_screen; }

void EchoLocally(const void* bytes, size_t length) {
  TerminalInterpreter& interpreter = session.local_interpreter;
  uint32_t changes_before = interpreter.AttributeChanges();
  interpreter.Feed(static_cast<const uint8_t*>(bytes), length);
  // Compares counts, not attributes, so a code that sets the colour already in force still updates
  // CurrentAttribute.
  if (interpreter.AttributeChanges() != changes_before) CurrentAttribute = session.local_screen.Attribute();
}

CallerMode CurrentCallerMode() {
  if (DoorControl.AvatarMode) return CallerMode::kAvatar;
  if (DoorControl.AnsiMode) return CallerMode::kAnsi;
  return CallerMode::kPlain;
}

}  // namespace toolkit
