// The local name window: "Your name:" and a 35-character field offering the
// sysop's name, edited with the keys typed on the console.
#include "toolkit/startup/local_name_window.hpp"

#include <cstring>

#include "toolkit/control/door_control.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/startup/startup_settings.hpp"
#include "toolkit/windows/windows.hpp"

namespace toolkit {
namespace {

constexpr uint8_t kWindowColour = 25;  // bright blue on blue
constexpr uint8_t kFieldColour = 31;   // bright white on blue
constexpr int kFieldRow = 14;
constexpr int kFieldColumn = 23;
constexpr size_t kFieldLength = 35;

constexpr const char* kExplanation[] = {
    "This program has been started in local mode,",
    "independently of a BBS system. When operating in this",
    "mode, you may specify what name you should be known to",
    "the program by.",
};

// Shows the field's text padded with blanks to its length, the cursor behind the text.
void ShowField(const char* text, size_t length) {
  char shown[kFieldLength + 1];
  std::memset(shown, ' ', kFieldLength);
  std::memcpy(shown, text, length);
  shown[kFieldLength] = '\0';
  DoorSetCursor(kFieldRow, kFieldColumn);
  DoorSetAttribute(kFieldColour);
  DoorDisplayString(shown);
  DoorSetCursor(kFieldRow, kFieldColumn + static_cast<int>(length));
}

// Edits the field until Enter: printable keys append, backspace takes back.
// The offered text is replaced by the first character typed, as in any
// field with an offered value; Enter alone keeps it, Backspace edits it.
size_t EditField(char* text, size_t length) {
  ShowField(text, length);
  bool offered = true;
  for (;;) {
    char key = DoorGetKey(true);
    if (key == '\r' || key == '\n') return length;
    const bool printable = static_cast<unsigned char>(key) >= 32 && key != 127;
    const bool backspace = key == '\b' || key == 127;
    if (printable && offered) text[length = 0] = '\0';
    if (printable || backspace) offered = false;
    if (backspace && length > 0) {
      text[--length] = '\0';
    } else if (printable && length < kFieldLength) {
      text[length++] = key;
      text[length] = '\0';
    } else {
      continue;
    }
    ShowField(text, length);
  }
}

}  // namespace

void AskLocalName() {
  PopupWindow* window =
      DoorWindowCreate(10, 8, 70, 15, DoorControl.ProgramName, kWindowColour, kWindowColour, kWindowColour, 0);
  DoorSetAttribute(kWindowColour);
  for (int line = 0; line < 4; ++line) {
    DoorSetCursor(9 + line, 12);
    DoorDisplayString(kExplanation[line]);
  }
  DoorSetCursor(kFieldRow, 12);
  DoorDisplayString("Your name:");
  char name[kFieldLength + 1] = {};
  // The field shows the first 35 letters of the longer stored name.
  std::memcpy(name, DoorControl.SysopName, strnlen(DoorControl.SysopName, kFieldLength));
  size_t length = EditField(name, std::strlen(name));
  name[length] = '\0';
  if (window != nullptr) DoorWindowRemove(window);
  FinishLocalName(name);
}

}  // namespace toolkit
