// The ANSI and AVATAR interpreter behind LocalScreen. Parsing runs from the
// state tables at the bottom (bytes to sequences), spread at compile time
// over one step per state and byte; meaning from the command tables in the
// middle (sequences to ScreenModel writer calls), indexed by byte likewise,
// so every byte costs the same whatever it is. Touches
// nothing but the ScreenModel it was given.
#include "toolkit/screen/terminal_interpreter.hpp"

#include <algorithm>
#include <cassert>

#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/terminal_codes.hpp"

namespace toolkit {

// A parameter's value: missing_value when it was left out, else at least minimum.
int32_t CsiParameters::Get(int index, int32_t missing_value, int32_t minimum) const {
  if (index < 0 || index >= count || values[static_cast<size_t>(index)] == kMissing) return missing_value;
  return std::max(values[static_cast<size_t>(index)], minimum);
}

namespace {

// ---- Meaning: control codes -------------------------------------------------
// Every handler returns true when it set the attribute, which the interpreter counts.

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;

using ControlHandler = bool (*)(ScreenModel&);

struct ControlCode {
  uint8_t code;
  ControlHandler handler;
};

// A form feed clears the text window in grey on black and homes the cursor.
bool FormFeed(ScreenModel& screen) {
  screen.SetAttribute(kBlankAttribute);
  screen.ClearTextWindow();
  return true;
}

// Laid out by hand: one control code a line, its handler beside it.
// clang-format off
constexpr std::array kControlCodes = {
    ControlCode{kBackspace, [](ScreenModel& s) { s.Backspace(); return false; }},
    ControlCode{kTab, [](ScreenModel& s) { s.Tab(); return false; }},
    ControlCode{kLineFeed, [](ScreenModel& s) { s.LineFeed(); return false; }},
    ControlCode{kFormFeed, FormFeed},
    ControlCode{kCarriageReturn, [](ScreenModel& s) { s.CarriageReturn(); return false; }},
};
// clang-format on

// The control codes' handlers indexed by code, null for the codes not listed.
constexpr std::array<ControlHandler, 0x20> kControlHandlers = [] {
  std::array<ControlHandler, 0x20> handlers{};
  for (const ControlCode& control : kControlCodes) handlers[control.code] = control.handler;
  return handlers;
}();

// Runs the control code that the ground table sent here (always one of the table's).
bool ExecuteControl(ScreenModel& screen, uint8_t code) {
  assert(code < kControlHandlers.size() && kControlHandlers[code] != nullptr &&
         "the ground table executes only listed control codes");
  return kControlHandlers[code](screen);
}

// ---- Meaning: ESC [ sequences ---------------------------------------------

// One SGR parameter applied to an attribute; parameters it does not know change nothing.
// The colour parameters' ANSI numbers go to PC colours through kAnsiColourOfPc, its own inverse.
uint8_t ApplyGraphicRendition(uint8_t attribute, int32_t parameter) {
  if (parameter >= 30 && parameter <= 37) {
    return static_cast<uint8_t>((attribute & ~0x07) | kAnsiColourOfPc[static_cast<size_t>(parameter - 30)]);
  }
  if (parameter >= 40 && parameter <= 47) {
    return static_cast<uint8_t>((attribute & ~0x70) | kAnsiColourOfPc[static_cast<size_t>(parameter - 40)] << 4);
  }
  switch (parameter) {
    case 0: return kBlankAttribute;
    case 1: return attribute | kBrightBit;
    case 5: return attribute | kBlinkBit;
    case 22: return attribute & ~kBrightBit;
    case 25: return attribute & ~kBlinkBit;
    case 39: return static_cast<uint8_t>((attribute & ~0x07) | 0x07);
    case 49: return attribute & ~0x70;
    default: return attribute;  // 7 (reverse) and the rest are not shown on the local screen
  }
}

// SGR: each parameter in turn; a bare ESC [ m is a reset.
bool SelectGraphicRendition(ScreenModel& screen, const CsiParameters& parameters) {
  uint8_t attribute = screen.Attribute();
  for (int index = 0; index < parameters.count; ++index) {
    attribute = ApplyGraphicRendition(attribute, parameters.Get(index, 0, 0));
  }
  screen.SetAttribute(attribute);
  return true;
}

// CUP (H and f): row;column, a missing or 0 one meaning 1.
bool CursorPosition(ScreenModel& screen, const CsiParameters& parameters) {
  screen.MoveCursor(parameters.Get(0, 1, 1), parameters.Get(1, 1, 1));
  return false;
}

bool CursorUp(ScreenModel& screen, const CsiParameters& parameters) {
  screen.MoveCursorBy(-parameters.Get(0, 1, 1), 0);
  return false;
}

bool CursorDown(ScreenModel& screen, const CsiParameters& parameters) {
  screen.MoveCursorBy(parameters.Get(0, 1, 1), 0);
  return false;
}

bool CursorForward(ScreenModel& screen, const CsiParameters& parameters) {
  screen.MoveCursorBy(0, parameters.Get(0, 1, 1));
  return false;
}

bool CursorBack(ScreenModel& screen, const CsiParameters& parameters) {
  screen.MoveCursorBy(0, -parameters.Get(0, 1, 1));
  return false;
}

// ED and EL choose one of three erases by their parameter (missing = 0); other values do nothing.
using EraseOperations = std::array<void (ScreenModel::*)(), 3>;

// ED: 0 to the end, 1 from the start, 2 the whole text window with the cursor home.
constexpr EraseOperations kEraseInDisplay = {&ScreenModel::ClearToEndOfScreen, &ScreenModel::ClearToStartOfScreen,
                                             &ScreenModel::ClearTextWindow};
// EL: 0 to the end of the row, 1 from its start, 2 the whole row.
constexpr EraseOperations kEraseInLine = {&ScreenModel::ClearToEndOfLine, &ScreenModel::ClearToStartOfLine,
                                          &ScreenModel::ClearLine};

template <const EraseOperations& operations>
bool Erase(ScreenModel& screen, const CsiParameters& parameters) {
  const int32_t mode = parameters.Get(0, 0, 0);
  if (mode < static_cast<int32_t>(operations.size())) (screen.*operations[static_cast<size_t>(mode)])();
  return false;
}

bool SaveCursorPosition(ScreenModel& screen, const CsiParameters&) {
  screen.SaveCursor();
  return false;
}

bool RestoreCursorPosition(ScreenModel& screen, const CsiParameters&) {
  screen.RestoreCursor();
  return false;
}

using CsiHandler = bool (*)(ScreenModel&, const CsiParameters&);

struct CsiCommand {
  uint8_t final_byte;
  CsiHandler handler;
};

// Sorted by final byte; final bytes not listed are ignored.
constexpr std::array kCsiCommands = {
    CsiCommand{'A', CursorUp},                // CUU
    CsiCommand{'B', CursorDown},              // CUD
    CsiCommand{'C', CursorForward},           // CUF
    CsiCommand{'D', CursorBack},              // CUB
    CsiCommand{'H', CursorPosition},          // CUP
    CsiCommand{'J', Erase<kEraseInDisplay>},  // ED
    CsiCommand{'K', Erase<kEraseInLine>},     // EL
    CsiCommand{'f', CursorPosition},          // HVP, the same as CUP
    CsiCommand{'m', SelectGraphicRendition},  // SGR
    CsiCommand{'s', SaveCursorPosition},      // SCP
    CsiCommand{'u', RestoreCursorPosition},   // RCP
};
static_assert(std::is_sorted(kCsiCommands.begin(), kCsiCommands.end(),
                             [](const CsiCommand& a, const CsiCommand& b) { return a.final_byte < b.final_byte; }));

// The commands indexed by final byte, null for the bytes that are ignored.
constexpr std::array<CsiHandler, 256> kCsiHandlers = [] {
  std::array<CsiHandler, 256> handlers{};
  for (const CsiCommand& command : kCsiCommands) handlers[command.final_byte] = command.handler;
  return handlers;
}();

}  // namespace

// ---- Meaning: AVATAR commands -----------------------------------------------

using AvatarHandler = bool (*)(ScreenModel&, const uint8_t* arguments);

struct AvatarCommand {
  uint8_t code;
  uint8_t arguments;     // argument bytes after the code
  bool counted_pattern;  // the first argument says how many more bytes follow (22 25)
  AvatarHandler handler;
};

namespace {

// 22 1 a: the attribute byte whole; the flashing bit travels inside it.
bool AvatarSetAttribute(ScreenModel& screen, const uint8_t* arguments) {
  screen.SetAttribute(arguments[0]);
  return true;
}

bool AvatarBlinkOn(ScreenModel& screen, const uint8_t*) {
  screen.SetAttribute(screen.Attribute() | kBlinkBit);
  return true;
}

bool AvatarCursorPosition(ScreenModel& screen, const uint8_t* arguments) {
  screen.MoveCursor(arguments[0], arguments[1]);
  return false;
}

// 22 12 a rows columns: blanks the area from the cursor in a, which stays in force.
bool AvatarClearArea(ScreenModel& screen, const uint8_t* arguments) {
  screen.FillArea(' ', arguments[0], arguments[1], arguments[2]);
  screen.SetAttribute(arguments[0]);
  return true;
}

// 22 13 a c rows columns: fills the area from the cursor with c in a, which stays in force.
bool AvatarFillArea(ScreenModel& screen, const uint8_t* arguments) {
  screen.FillArea(arguments[1], arguments[0], arguments[2], arguments[3]);
  screen.SetAttribute(arguments[0]);
  return true;
}

// 22 25 n p1..pn count: writes the n-byte pattern count times as plain characters.
bool AvatarRepeatPattern(ScreenModel& screen, const uint8_t* arguments) {
  const uint8_t length = arguments[0];
  const uint8_t times = arguments[1 + length];
  for (int round = 0; round < times; ++round) {
    for (int index = 1; index <= length; ++index) screen.PutCharacter(arguments[index]);
  }
  return false;
}

// 25 c count: writes c count times as plain characters.
bool AvatarRepeatCharacter(ScreenModel& screen, const uint8_t* arguments) {
  for (int round = 0; round < arguments[1]; ++round) screen.PutCharacter(arguments[0]);
  return false;
}

// Commands understood for their length only (insert mode, scrolling an area).
bool AvatarIgnored(ScreenModel&, const uint8_t*) { return false; }

// What follows 22, sorted by code; a code not listed drops itself and the 22.
// Laid out by hand: one command a line, its handler beside it.
// clang-format off
constexpr std::array kAvatarCommands = {
    AvatarCommand{kAvatarSetAttribute, 1, false, AvatarSetAttribute},
    AvatarCommand{2, 0, false, AvatarBlinkOn},
    AvatarCommand{3, 0, false, [](ScreenModel& s, const uint8_t*) { s.MoveCursorBy(-1, 0); return false; }},
    AvatarCommand{4, 0, false, [](ScreenModel& s, const uint8_t*) { s.MoveCursorBy(1, 0); return false; }},
    AvatarCommand{5, 0, false, [](ScreenModel& s, const uint8_t*) { s.MoveCursorBy(0, -1); return false; }},
    AvatarCommand{6, 0, false, [](ScreenModel& s, const uint8_t*) { s.MoveCursorBy(0, 1); return false; }},
    AvatarCommand{7, 0, false, [](ScreenModel& s, const uint8_t*) { s.ClearToEndOfLine(); return false; }},
    AvatarCommand{kAvatarCursorPosition, 2, false, AvatarCursorPosition},
    AvatarCommand{9, 0, false, AvatarIgnored},   // insert mode on
    AvatarCommand{10, 5, false, AvatarIgnored},  // scroll area up: lines, x1, y1, x2, y2
    AvatarCommand{11, 5, false, AvatarIgnored},  // scroll area down, likewise
    AvatarCommand{kAvatarClearArea, 3, false, AvatarClearArea},
    AvatarCommand{13, 4, false, AvatarFillArea},
    AvatarCommand{25, 1, true, AvatarRepeatPattern},
};
// clang-format on
static_assert(std::is_sorted(kAvatarCommands.begin(), kAvatarCommands.end(),
                             [](const AvatarCommand& a, const AvatarCommand& b) { return a.code < b.code; }));

// The plain repeat 25 c count, run through the same argument collection.
constexpr AvatarCommand kRepeatCharacter{kAvatarRepeat, 2, false, AvatarRepeatCharacter};
static_assert(TerminalInterpreter::kAvatarArgumentCapacity >= 1 + UINT8_MAX + 1, "22 25 with a 255-byte pattern fits");

// The commands indexed by the byte after 22, null for an unknown one.
constexpr std::array<const AvatarCommand*, 256> kAvatarCommandOf = [] {
  std::array<const AvatarCommand*, 256> commands{};
  for (const AvatarCommand& command : kAvatarCommands) commands[command.code] = &command;
  return commands;
}();

// ---- Parsing: state tables ----------------------------------------------------

using State = TerminalInterpreter::State;

enum class Action : uint8_t {
  kIgnore,          // drop the byte
  kPrint,           // write it as a character
  kExecute,         // a control code of kControlCodes
  kReprocess,       // end the sequence unfinished and read the byte again in the ground state
  kStartCsi,        // ESC [ seen
  kDigit,           // a parameter digit
  kSeparator,       // ';' between parameters
  kDispatchCsi,     // the final byte
  kAvatarCommand,   // the byte after 22
  kAvatarArgument,  // an argument byte of an AVATAR command
  kStartRepeat,     // 25
};

struct Transition {
  uint8_t first;
  uint8_t last;
  Action action;
  State next;
};

// Each state's transitions cover the bytes 0-255 in order, without gaps.
constexpr std::array kGroundTransitions = {
    Transition{0x00, 0x00, Action::kIgnore, State::kGround},  // NUL: line padding
    Transition{0x01, 0x06, Action::kPrint, State::kGround},
    Transition{0x07, 0x07, Action::kIgnore, State::kGround},   // BEL
    Transition{0x08, 0x0A, Action::kExecute, State::kGround},  // BS, TAB, LF
    Transition{0x0B, 0x0B, Action::kPrint, State::kGround},
    Transition{0x0C, 0x0D, Action::kExecute, State::kGround},  // FF, CR
    Transition{0x0E, 0x15, Action::kPrint, State::kGround},
    Transition{kAvatarIntroducer, kAvatarIntroducer, Action::kIgnore, State::kAvatarCommand},
    Transition{0x17, 0x18, Action::kPrint, State::kGround},
    Transition{kAvatarRepeat, kAvatarRepeat, Action::kStartRepeat, State::kAvatarArguments},
    Transition{0x1A, 0x1A, Action::kPrint, State::kGround},
    Transition{kEscape, kEscape, Action::kIgnore, State::kAfterEscape},
    Transition{0x1C, 0xFF, Action::kPrint, State::kGround},
};

// Every byte the ground state executes has its handler in kControlCodes.
constexpr bool ExecutesOnlyListedControls() {
  for (const Transition& transition : kGroundTransitions) {
    if (transition.action != Action::kExecute) continue;
    for (int byte = transition.first; byte <= transition.last; ++byte) {
      if (std::none_of(kControlCodes.begin(), kControlCodes.end(),
                       [byte](const ControlCode& control) { return control.code == byte; })) {
        return false;
      }
    }
  }
  return true;
}
static_assert(ExecutesOnlyListedControls());

// After ESC: "[" opens a sequence; any other escape pair is dropped whole. A
// control or a code page 437 byte cannot belong to one, so only the ESC goes.
constexpr std::array kEscapeTransitions = {
    Transition{0x00, 0x1A, Action::kReprocess, State::kGround},
    Transition{kEscape, kEscape, Action::kIgnore, State::kAfterEscape},
    Transition{0x1C, 0x1F, Action::kReprocess, State::kGround},
    Transition{0x20, 0x5A, Action::kIgnore, State::kGround},
    Transition{'[', '[', Action::kStartCsi, State::kCsi},
    Transition{0x5C, 0x7E, Action::kIgnore, State::kGround},
    Transition{0x7F, 0xFF, Action::kReprocess, State::kGround},
};

// Inside ESC [: digits and ';' build the parameters. Private markers ("?",
// "=", "<", ">"), sub-parameters and intermediates are not ours: the rest of
// such a sequence is read and ignored.
constexpr std::array kCsiTransitions = {
    Transition{0x00, 0x1F, Action::kReprocess, State::kGround},
    Transition{0x20, 0x2F, Action::kIgnore, State::kCsiIgnore},
    Transition{'0', '9', Action::kDigit, State::kCsi},
    Transition{':', ':', Action::kIgnore, State::kCsiIgnore},
    Transition{';', ';', Action::kSeparator, State::kCsi},
    Transition{0x3C, 0x3F, Action::kIgnore, State::kCsiIgnore},
    Transition{0x40, 0x7E, Action::kDispatchCsi, State::kGround},
    Transition{0x7F, 0xFF, Action::kReprocess, State::kGround},
};

constexpr std::array kCsiIgnoreTransitions = {
    Transition{0x00, 0x1F, Action::kReprocess, State::kGround},
    Transition{0x20, 0x3F, Action::kIgnore, State::kCsiIgnore},
    Transition{0x40, 0x7E, Action::kIgnore, State::kGround},
    Transition{0x7F, 0xFF, Action::kReprocess, State::kGround},
};

// AVATAR is binary: the byte after 22, and every argument byte, is taken as it is.
constexpr std::array kAvatarCommandTransitions = {
    Transition{0x00, 0xFF, Action::kAvatarCommand, State::kGround},
};

constexpr std::array kAvatarArgumentTransitions = {
    Transition{0x00, 0xFF, Action::kAvatarArgument, State::kAvatarArguments},
};

template <size_t N>
constexpr bool CoversEveryByte(const std::array<Transition, N>& transitions) {
  int next_byte = 0;
  for (const Transition& transition : transitions) {
    if (transition.first != next_byte || transition.last < transition.first) return false;
    next_byte = transition.last + 1;
  }
  return next_byte == 256;
}
static_assert(CoversEveryByte(kGroundTransitions));
static_assert(CoversEveryByte(kEscapeTransitions));
static_assert(CoversEveryByte(kCsiTransitions));
static_assert(CoversEveryByte(kCsiIgnoreTransitions));
static_assert(CoversEveryByte(kAvatarCommandTransitions));
static_assert(CoversEveryByte(kAvatarArgumentTransitions));

// What a state does with one byte: the action and the state after it.
struct ByteStep {
  Action action;
  State next;
};
using ByteSteps = std::array<ByteStep, 256>;

// A state's transitions spread out to one step per byte.
template <size_t N>
constexpr ByteSteps SpreadOverBytes(const std::array<Transition, N>& transitions) {
  ByteSteps steps{};
  for (const Transition& transition : transitions) {
    for (int byte = transition.first; byte <= transition.last; ++byte) {
      steps[static_cast<size_t>(byte)] = ByteStep{transition.action, transition.next};
    }
  }
  return steps;
}

// Indexed by State, then by byte: every byte's step in constant time.
constexpr std::array kByteSteps = {
    SpreadOverBytes(kGroundTransitions),          // State::kGround
    SpreadOverBytes(kEscapeTransitions),          // State::kAfterEscape
    SpreadOverBytes(kCsiTransitions),             // State::kCsi
    SpreadOverBytes(kCsiIgnoreTransitions),       // State::kCsiIgnore
    SpreadOverBytes(kAvatarCommandTransitions),   // State::kAvatarCommand
    SpreadOverBytes(kAvatarArgumentTransitions),  // State::kAvatarArguments
};
static_assert(kByteSteps.size() == static_cast<size_t>(State::kAvatarArguments) + 1, "one table per state");
static_assert(kByteSteps[static_cast<size_t>(State::kGround)][kEscape].next == State::kAfterEscape &&
                  kByteSteps[static_cast<size_t>(State::kAfterEscape)]['['].next == State::kCsi &&
                  kByteSteps[static_cast<size_t>(State::kCsi)]['m'].action == Action::kDispatchCsi,
              "the tables stand in State's order");

}  // namespace

// ---- Parsing: the interpreter's steps -----------------------------------------

TerminalInterpreter::TerminalInterpreter(ScreenModel& screen) : screen_(screen) {}

// Takes bytes in any portions: a sequence cut between two calls goes on in
// the next. Text between codes goes onto the screen a run at a time.
void TerminalInterpreter::Feed(const uint8_t* bytes, size_t length) {
  assert(bytes != nullptr || length == 0);
  const ByteSteps& ground = kByteSteps[static_cast<size_t>(State::kGround)];
  size_t index = 0;
  while (index < length) {
    size_t printed = index;
    if (state_ == State::kGround) {
      while (printed < length && ground[bytes[printed]].action == Action::kPrint) ++printed;
    }
    if (printed > index) {
      screen_.PutCharacters(bytes + index, printed - index);
      index = printed;
    } else {
      Step(bytes[index++]);
    }
  }
}

// Back to plain text, forgetting a sequence begun; the count of attribute changes stays.
void TerminalInterpreter::Reset() {
  state_ = State::kGround;
  parameters_ = CsiParameters{};
  parameters_overflow_ = false;
  avatar_command_ = nullptr;
  avatar_count_ = 0;
  avatar_needed_ = 0;
}

// Takes one byte through the state tables.
void TerminalInterpreter::Step(uint8_t byte) {
  const ByteStep& step = kByteSteps[static_cast<size_t>(state_)][byte];
  state_ = step.next;
  switch (step.action) {
    case Action::kIgnore: break;
    case Action::kPrint: screen_.PutCharacter(byte); break;
    case Action::kExecute:
      if (ExecuteControl(screen_, byte)) ++attribute_changes_;
      break;
    case Action::kReprocess:
      assert(state_ == State::kGround);
      Step(byte);  // the ground state never reprocesses, so this goes one level deep
      break;
    case Action::kStartCsi: StartCsi(); break;
    case Action::kDigit: CollectDigit(byte); break;
    case Action::kSeparator: NextParameter(); break;
    case Action::kDispatchCsi: DispatchCsi(byte); break;
    case Action::kAvatarCommand: StartAvatarCommand(kAvatarCommandOf[byte]); break;
    case Action::kAvatarArgument: CollectAvatarArgument(byte); break;
    case Action::kStartRepeat: StartAvatarCommand(&kRepeatCharacter); break;
  }
}

// ESC [ opens a sequence with one parameter, not given yet.
void TerminalInterpreter::StartCsi() {
  parameters_ = CsiParameters{};
  parameters_.values[0] = CsiParameters::kMissing;
  parameters_.count = 1;
  parameters_overflow_ = false;
}

// Adds a digit to the last parameter; values saturate instead of overflowing.
void TerminalInterpreter::CollectDigit(uint8_t digit) {
  if (parameters_overflow_) return;
  int32_t& value = parameters_.values[static_cast<size_t>(parameters_.count - 1)];
  if (value == CsiParameters::kMissing) value = 0;
  value = std::min(value * 10 + (digit - '0'), CsiParameters::kLargest);
}

// ';' starts the next parameter; one beyond the capacity marks the sequence for dropping.
void TerminalInterpreter::NextParameter() {
  if (parameters_.count == CsiParameters::kCapacity) {
    parameters_overflow_ = true;
    return;
  }
  parameters_.values[static_cast<size_t>(parameters_.count++)] = CsiParameters::kMissing;
}

// The final byte: runs its command, unless the sequence had too many parameters.
void TerminalInterpreter::DispatchCsi(uint8_t final_byte) {
  if (parameters_overflow_) return;
  const CsiHandler handler = kCsiHandlers[final_byte];
  if (handler != nullptr && handler(screen_, parameters_)) ++attribute_changes_;
}

// A known AVATAR command runs at once or waits for its argument bytes; an unknown one is dropped.
void TerminalInterpreter::StartAvatarCommand(const AvatarCommand* command) {
  if (command == nullptr) {
    state_ = State::kGround;
    return;
  }
  avatar_command_ = command;
  avatar_count_ = 0;
  avatar_needed_ = command->arguments;
  if (avatar_needed_ == 0) {
    DispatchAvatar();
  } else {
    state_ = State::kAvatarArguments;
  }
}

// Stores one argument byte; the pattern repeat learns its full length from its first one.
void TerminalInterpreter::CollectAvatarArgument(uint8_t byte) {
  assert(avatar_command_ != nullptr && avatar_count_ < avatar_needed_);
  avatar_arguments_[static_cast<size_t>(avatar_count_++)] = byte;
  // A length byte of at most 255 keeps the total within kAvatarArgumentCapacity.
  if (avatar_command_->counted_pattern && avatar_count_ == 1) avatar_needed_ = 1 + byte + 1;
  if (avatar_count_ == avatar_needed_) DispatchAvatar();
}

// Runs the collected AVATAR command and goes back to plain text.
void TerminalInterpreter::DispatchAvatar() {
  state_ = State::kGround;
  if (avatar_command_->handler(screen_, avatar_arguments_.data())) ++attribute_changes_;
  avatar_command_ = nullptr;
}

}  // namespace toolkit
