// DoorParseCommandLine: turns the door's command-line options into settings
// of DoorControl, prints the help text, the full help (--help), the version
// (--version) or the message of a refused option and ends the process for
// those. Touches DoorControl, LastError, the output stream chosen for it,
// and EndProcessUnlogged; nothing else (a refusal writes no log: the door
// has no directory of its own yet).
#include "toolkit/startup/command_line.hpp"
#include "toolkit/control/field_values.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos_names.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_directory.hpp"
#include "toolkit/line/caller_terminal.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/startup/startup.hpp"

namespace toolkit {
namespace {

FILE* command_line_output = nullptr;  // where the help goes; null: standard output
std::string refused_drop_path;        // a -D path too long for its field, named in the log

enum class Option {
  kConfig,
  kLocal,
  kBps,
  kPort,
  kNode,
  kHelp,
  kPersonality,
  kMaxTime,
  kAddress,
  kIrq,
  kNoFossil,
  kNoFifo,
  kDropFile,
  kUserName,
  kTimeLeft,
  kSecurity,
  kLocation,
  kGraphics,
  kBbsName,
  kHandle,
  kSilent,
  kTelnet,         // ours: telnet work on an inherited handle; not in the fixed help text
  kTerminal,       // ours: the caller's terminal, CP437, UTF-8 or DETECT; not in the fixed help text
  kDoorDirectory,  // ours: the door directory entered at start; not in the fixed help text
  kEscapeControl,  // ours: transfers escape every control character; not in the fixed help text
};

struct OptionName {
  std::string_view name;
  Option option;
};

// Every accepted name, in upper case; a typed name must match one whole.
constexpr std::array<OptionName, 40> kOptionNames = {{
    {"C", Option::kConfig},
    {"CONFIG", Option::kConfig},
    {"CONFIGFILE", Option::kConfig},
    {"CFGFILE", Option::kConfig},
    {"CFG", Option::kConfig},
    {"L", Option::kLocal},
    {"LOCAL", Option::kLocal},
    {"B", Option::kBps},
    {"BPS", Option::kBps},
    {"BAUD", Option::kBps},
    {"P", Option::kPort},
    {"PORT", Option::kPort},
    {"N", Option::kNode},
    {"NODE", Option::kNode},
    {"?", Option::kHelp},
    {"H", Option::kHelp},
    {"HELP", Option::kHelp},
    {"PERSONALITY", Option::kPersonality},
    {"MAXTIME", Option::kMaxTime},
    {"ADDRESS", Option::kAddress},
    {"IRQ", Option::kIrq},
    {"NOFOSSIL", Option::kNoFossil},
    {"NOFIFO", Option::kNoFifo},
    {"D", Option::kDropFile},
    {"DROPFILE", Option::kDropFile},
    {"USERNAME", Option::kUserName},
    {"TIMELEFT", Option::kTimeLeft},
    {"SECURITY", Option::kSecurity},
    {"LOCATION", Option::kLocation},
    {"G", Option::kGraphics},
    {"GRAPHICS", Option::kGraphics},
    {"BBSNAME", Option::kBbsName},
    {"HANDLE", Option::kHandle},
    {"SILENT", Option::kSilent},
    {"TELNET", Option::kTelnet},
    {"TERMINAL", Option::kTerminal},
    {"DOORDIR", Option::kDoorDirectory},
    {"ESCAPECTRL", Option::kEscapeControl},
}};

// The help text, printed piece by piece exactly as it stands; the first piece
// has no line end, so the first two make one line.
constexpr std::array<const char*, 24> kHelpText = {{
    "AVALIABLE COMMAND LINE OPTIONS ",
    "(Some can be overriden by config/drop file)\n",
    " -C or -CONFIG    - Specfies configuration filename.\n",
    " -L or -LOCAL     - Causes door to operate in local mode, without requiring a\n",
    "                    door information (drop) file.\n",
    " -D or -DROPFILE  - Door information file directory and/or filename.\n",
    " -N x or -NODE x  - Sets the node number to use.\n",
    " -B x or -BPS x   - Sets the serial port <---> modem bps (baud) rate to use.\n",
    " -P x or -PORT x  - Sets serial port to use. For COM1: use -P 0 or -P COM1, for\n",
    "                    COM2: use -P 1 or -P COM2, etc.\n",
    " -ADDRESS x       - Sets serial port address in HEXIDECIMAL (if no FOSSIL).\n",
    " -IRQ x           - Sets the serial port IRQ line (if FOSSIL is not used).\n",
    " -NOFOSSIL        - Disables use of FOSSIL driver, even if available.\n",
    " -NOFIFO          - Disables use of 16550 FIFO buffers (only if no FOSSIL).\n",
    " -MAXTIME x       - Sets the maximum number of minutes that any user will be\n",
    "                    permitted to access the door, regardless of time left.\n",
    " -SILENT          - Operate in silent mode, with no local display.\n",
    " -G or -GRAPHICS  - Unless followed by 0 or N, turns on ANSI display mode.\n",
    " -BBSNAME x       - Name of BBS.\n",
    " -USERNAME x      - Name of user who is currently online.\n",
    " -TIMELEFT x      - User's time remaining online.\n",
    " -SECURITY x      - User's security level.\n",
    " -LOCATION x      - Location from which user is calling.\n",
    " -?, -H or -HELP  - Displays command-line help and exits.\n",
}};

// The full help of --help after its usage line: every option the parser
// takes, the door's own included, the environment settings start-up reads
// and the toolkit's exit codes. The door's own lines (DoorControl.HelpText)
// follow.
constexpr char kOptionsHelpText[] =
    "Options take \"-\" or \"/\" and any letter case; those with x take a value.\n"
    " -D x, -DROPFILE x        the drop file, or the directory that holds it\n"
    " -N x, -NODE x            the node number (also from TASK; the drop file's wins)\n"
    " -L, -LOCAL               local mode, without a drop file, on this terminal\n"
    " -B x, -BPS x, -BAUD x    the line's bps rate; with -P, start without a drop file\n"
    " -P x, -PORT x            the serial port: 0 or COM1, 1 or COM2, ... (DINORO_COMn names its device)\n"
    " -HANDLE x                the caller's line is the open descriptor x (a socket or a terminal)\n"
    " -TELNET                  telnet negotiation and line ends on that descriptor\n"
    " -TERMINAL x              the caller's terminal: CP437, UTF-8 or DETECT (also DINORO_TERMINAL)\n"
    " -ESCAPECTRL              transfers escape every control character, for a host that turns LF\n"
    "                          into CR LF: ZModem alone offered (also DINORO_ESCAPECTRL=1)\n"
    " -DOORDIR x               the door directory, entered at start (also DINORO_DIRECTORY)\n"
    " -G, -GRAPHICS [0|N]      ANSI display on, or off when followed by 0 or N\n"
    " -USERNAME x              the caller's name (words up to the next option)\n"
    " -LOCATION x              where the caller is calling from (words)\n"
    " -BBSNAME x               the BBS's name (words)\n"
    " -TIMELEFT x              the caller's minutes left\n"
    " -SECURITY x              the caller's security level\n"
    " -MAXTIME x               the most minutes any caller may spend in the door\n"
    " -SILENT                  no local display\n"
    " -ADDRESS x, -IRQ x       the serial port's address (hexadecimal) and interrupt line: only\n"
    "                          written back into drop files that carry them\n"
    " -NOFOSSIL, -NOFIFO       serial driver choices of DOS: no effect here\n"
    " -PERSONALITY             accepted, no effect\n"
    " -C x, -CONFIG x, -CONFIGFILE x, -CFGFILE x, -CFG x\n"
    "                          refused: the door reads no configuration file\n"
    " -?, -H, -HELP            the short help of the DOS door (exit code 1)\n"
    " --help                   this help (exit code 0)\n"
    " --version                the door's version (exit code 0)\n"
    "Environment:\n"
    " DINORO_DIRECTORY         the door directory, when -DOORDIR is not given\n"
    " DINORO_LOG               the sysop's log (default dinoro.log in the door directory; - for none)\n"
    " DINORO_TERMINAL          the caller's terminal, when -TERMINAL is not given\n"
    " DINORO_ESCAPECTRL        1, YES or ON: as -ESCAPECTRL\n"
    " DINORO_INACTIVITY        seconds without a key before the door ends (0: never)\n"
    " DINORO_COM1, ...         the serial device of a port\n"
    " TASK                     the node number\n"
    " RA, QUICK, PCB, BBS, WCNODEID  more directories to look in for the drop file\n"
    "Exit codes: 0 when the door ends the call itself and after a fatal start-up message; 1 for the\n"
    "help, a refused option, a lost carrier or a door directory that cannot be entered; 2 to 5 for\n"
    "the toolkit's other endings (the sysop's keys, time or inactivity limits).\n";

// The name the door was started by, for its usage line and messages.
std::string command_name = "door";

// The last part of the path the door was started by; "door" without one.
void NoteCommandName(const char* started_as) {
  const std::string_view path = started_as != nullptr ? started_as : "";
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  command_name = name.empty() ? "door" : std::string(name);
}

// The stream the parser prints to.
FILE* Output() { return command_line_output != nullptr ? command_line_output : stdout; }

// Compares a typed option name with a table name, ignoring letter case.
bool SameNameIgnoringCase(const char* typed, std::string_view name) {
  size_t index = 0;
  for (; typed[index] != '\0'; ++index) {
    if (index >= name.size()) return false;
    if (platform::RaiseCase(typed[index]) != name[index]) return false;
  }
  return index == name.size();
}

// The option a typed name (without its leading "-" or "/") stands for.
const OptionName* FindOption(const char* typed) {
  for (const OptionName& entry : kOptionNames) {
    if (SameNameIgnoringCase(typed, entry.name)) return &entry;
  }
  return nullptr;
}

// True for an argument that begins with "-" or "/".
bool LooksLikeOption(const char* argument) { return argument[0] == '-' || argument[0] == '/'; }

// An argument, with a null entry read as an empty text.
const char* ArgumentAt(char** argument_vector, int index) {
  const char* argument = argument_vector[index];
  return argument != nullptr ? argument : "";
}

// Prints the missing-parameter message naming the option as typed and ends.
[[noreturn]] void EndForMissingValue(const char* typed_option) {
  std::fprintf(Output(), "Missing parameter for option: %s\n", typed_option);
  EndProcessUnlogged(1);
}

// Ends the door for an option's value it does not know.
[[noreturn]] void EndForUnknownValue(const char* typed_option, const char* value) {
  std::fprintf(Output(), "Unknown value for option %s: %s\n", typed_option, value);
  EndProcessUnlogged(1);
}

// Ends the door for a configuration file: it reads none, and a setting
// that a sysop believes taken but is never read is worse than a refusal.
[[noreturn]] void EndForConfigurationFile(const char* typed_option, const char* value) {
  std::fprintf(Output(),
               "Refused option %s %s: the door reads no configuration file; its settings are the command line's\n"
               "options and the environment's (%s --help lists them).\n",
               typed_option, value, command_name.c_str());
  EndProcessUnlogged(1);
}

// The GNU long options, each only as the whole argument: --help and --version.
bool EndForLongOption(const char* argument) {
  if (std::strcmp(argument, "--help") == 0) {
    std::fputs(FullHelpText().c_str(), Output());
    EndProcessUnlogged(0);
  }
  if (std::strcmp(argument, "--version") == 0) {
    // The door's name and version in brackets; a door that names no version
    // gets its name alone, with no blank before the bracket.
    const bool versioned = DoorControl.ProgramVersion[0] != '\0';
    std::fprintf(Output(), "dinoro %s (%s%s%s)\n", DINORO_VERSION, DoorControl.ProgramName, versioned ? " " : "",
                 DoorControl.ProgramVersion);
    EndProcessUnlogged(0);
  }
  return false;
}

// Prints the help text and ends.
[[noreturn]] void EndWithHelp() {
  for (const char* piece : kHelpText) std::fputs(piece, Output());
  EndProcessUnlogged(1);
}

// Reads a hexadecimal number with an optional 0x prefix after leading blanks.
uint32_t ParseHexadecimal(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  uint32_t value = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*text)); ++text) {
    const int digit =
        std::isdigit(static_cast<unsigned char>(*text)) ? *text - '0' : platform::RaiseCase(*text) - 'A' + 10;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The serial port of a -P value: "COMn" gives n - 1, a plain number itself.
int16_t ParsePortValue(const char* value) {
  const bool com_prefix = platform::EqualIgnoringCase(std::string_view(value).substr(0, 3), "COM");
  if (com_prefix) return SerialPortOfComNumber(ParseDecimal(value + 3));
  return SerialPortOfComNumber(ParseDecimal(value) + 1);
}

// True when the argument is wholly a number (blanks, a sign, digits) of value 0.
bool IsZeroNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+' || *text == '-') ++text;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text != '0') return false;
  }
  return true;
}

// True when the argument after -G turns ANSI off: the letter N or a zero.
bool TurnsGraphicsOff(const char* text) {
  const bool letter_n = (text[0] == 'N' || text[0] == 'n') && text[1] == '\0';
  return letter_n || IsZeroNumber(text);
}

// Builds a words value from the arguments after index; returns the index of
// the last argument consumed.
int TakeWords(char* setting, size_t capacity, int index, int argument_count, char** argument_vector) {
  if (index + 1 >= argument_count) EndForMissingValue(ArgumentAt(argument_vector, index));
  setting[0] = '\0';
  size_t length = 0;
  bool first_word = true;
  while (index + 1 < argument_count && !LooksLikeOption(ArgumentAt(argument_vector, index + 1))) {
    ++index;
    const char* word = ArgumentAt(argument_vector, index);
    if (!first_word && length < capacity) setting[length++] = ' ';
    for (; *word != '\0' && length < capacity; ++word) setting[length++] = *word;
    setting[length] = '\0';
    first_word = false;
  }
  return index;
}

// Takes the -D path whole, or marks it as too long (and keeps it for the
// log): a path cut to fit could name another node's directory (node12 cut
// to node1), so it is never cut.
void TakeDropFilePath(const char* value) {
  const bool fits = std::strlen(value) < sizeof DoorControl.DropFilePath;
  DoorControl.DropFilePathTooLong = !fits;
  refused_drop_path = fits ? "" : value;
  CopyCut(DoorControl.DropFilePath, sizeof DoorControl.DropFilePath - 1, fits ? value : "");
}

// Applies an option that takes one value argument; returns the index of that value.
int ApplySingleValue(Option option, int index, int argument_count, char** argument_vector) {
  if (index + 1 >= argument_count) EndForMissingValue(ArgumentAt(argument_vector, index));
  const char* value = ArgumentAt(argument_vector, index + 1);
  switch (option) {
    case Option::kConfig: EndForConfigurationFile(ArgumentAt(argument_vector, index), value);
    case Option::kBps:
      DoorControl.SerialBps = static_cast<uint32_t>(ParseDecimal(value));
      DoorControl.CommandLineSerial |= 1;
      break;
    case Option::kPort:
      DoorControl.SerialPort = ParsePortValue(value);
      DoorControl.CommandLineSerial |= 2;
      break;
    case Option::kNode: DoorControl.NodeNumber = static_cast<uint16_t>(ParseDecimal(value)); break;
    case Option::kMaxTime: DoorControl.MaxTime = static_cast<int16_t>(ParseDecimal(value)); break;
    case Option::kAddress: DoorControl.SerialAddress = static_cast<uint16_t>(ParseHexadecimal(value)); break;
    case Option::kIrq: DoorControl.SerialIrq = static_cast<uint8_t>(ParseDecimal(value)); break;
    case Option::kDropFile: TakeDropFilePath(value); break;
    case Option::kDoorDirectory: SetDoorDirectory(value); break;
    case Option::kTimeLeft: DoorControl.TimeLeft = ParseMinutes(value); break;
    case Option::kSecurity: DoorControl.SecurityLevel = static_cast<int16_t>(ParseDecimal(value)); break;
    case Option::kTerminal: {
      CallerTerminal terminal = CallerTerminal::kCp437;
      if (!ParseCallerTerminal(value, &terminal)) EndForUnknownValue(ArgumentAt(argument_vector, index), value);
      DoorControl.CallerTerminal = static_cast<uint8_t>(terminal);
      DoorControl.CallerTerminalGiven = true;
      break;
    }
    case Option::kHandle:
      DoorControl.SerialHandle = static_cast<int16_t>(ParseDecimal(value));
      DoorControl.SerialHandleGiven = true;
      break;
    default: break;
  }
  return index + 1;
}

// Applies the option found at index; returns the index of the last argument it used.
int ApplyOption(Option option, int index, int argument_count, char** argument_vector) {
  switch (option) {
    case Option::kLocal: DoorControl.LocalMode = true; return index;
    case Option::kHelp: EndWithHelp();
    case Option::kPersonality: return index;
    case Option::kNoFossil: DoorControl.NoFossil = true; return index;
    case Option::kNoFifo: DoorControl.NoFifo = true; return index;
    case Option::kSilent: DoorControl.SilentMode = true; return index;
    case Option::kTelnet: DoorControl.TelnetHandling = true; return index;
    case Option::kEscapeControl: DoorControl.EscapeControl = true; return index;
    case Option::kGraphics:
      if (index + 1 < argument_count && TurnsGraphicsOff(ArgumentAt(argument_vector, index + 1))) {
        DoorControl.AnsiMode = false;
        return index + 1;
      }
      DoorControl.AnsiMode = true;
      return index;
    case Option::kUserName:
      return TakeWords(DoorControl.UserName, sizeof DoorControl.UserName - 1, index, argument_count, argument_vector);
    case Option::kLocation:
      return TakeWords(DoorControl.UserLocation, sizeof DoorControl.UserLocation - 1, index, argument_count,
                       argument_vector);
    case Option::kBbsName:
      return TakeWords(DoorControl.BbsName, sizeof DoorControl.BbsName - 1, index, argument_count, argument_vector);
    default: return ApplySingleValue(option, index, argument_count, argument_vector);
  }
}

}  // namespace

std::vector<std::string_view> AcceptedOptionNames() {
  std::vector<std::string_view> names;
  names.reserve(kOptionNames.size());
  for (const OptionName& entry : kOptionNames) names.push_back(entry.name);
  return names;
}

std::string FullHelpText() {
  std::string text = "Usage: " + command_name + " [option ...]   (a BBS host starts it for a caller, e.g. " +
                     command_name + " -N 3 -D /bbs/node3/)\n";
  text += kOptionsHelpText;
  if (DoorControl.HelpText != nullptr) text += DoorControl.HelpText;
  return text;
}

void SetCommandLineOutput(FILE* output) { command_line_output = output; }

const std::string& RefusedDropPath() { return refused_drop_path; }

void ResetCommandLine() {
  command_line_output = nullptr;
  command_name = "door";
  refused_drop_path.clear();
}

}  // namespace toolkit

// Parses the door's arguments into DoorControl (entry 0 is the program itself).
void DoorParseCommandLine(int argument_count, char** argument_vector) {
  if (argument_vector == nullptr) {
    LastError = kErrorInvalidParameter;
    return;
  }
  if (argument_count > 0) toolkit::NoteCommandName(argument_vector[0]);
  DoorControl.CommandLineSeen = true;
  DoorControl.AnsiMode = true;
  DoorControl.TimeLeft = 60;
  for (int index = 1; index < argument_count; ++index) {
    const char* argument = toolkit::ArgumentAt(argument_vector, index);
    if (!toolkit::LooksLikeOption(argument) || toolkit::EndForLongOption(argument)) continue;
    const toolkit::OptionName* found = toolkit::FindOption(argument + 1);
    if (found == nullptr) continue;
    index = toolkit::ApplyOption(found->option, index, argument_count, argument_vector);
  }
}
