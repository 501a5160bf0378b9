// The Enter prompt that ends many of the door's screens.
#pragma once

namespace door {

// Shows the bright white "[ENTER]" at (23, 72), waits for Enter (carriage
// return or line feed; other keys are ignored) and blanks the prompt again.
// Leaves the cursor at (23, 79) and bright white in effect.
void WaitForEnter();

}  // namespace door
