// The Enter prompt, through the toolkit's output and key operations.
#include "door_core/enter_prompt.hpp"

#include "toolkit/door_toolkit.hpp"

namespace door {
namespace {

constexpr int kPromptRow = 23;
constexpr int kPromptColumn = 72;

}  // namespace

void WaitForEnter() {
  DoorSetCursor(kPromptRow, kPromptColumn);
  DoorPrintf("`bright white`[ENTER]");
  DoorGetAnswer("\n\r");
  // Seven blanks in the prompt's own colour wipe "[ENTER]" out.
  DoorSetCursor(kPromptRow, kPromptColumn);
  DoorDisplayString("       ");
}

}  // namespace door
