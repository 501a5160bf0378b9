// The command-line parser: options and their values into DoorControl, the
// help text and the missing-parameter message byte for byte with exit code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "toolkit/control/field_values.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/startup/command_line.hpp"
#include "toolkit/startup/startup.hpp"

namespace {

// Carries an exit code from the replaced process end up to Parse. An exception unwinds out of the
// parser, so one test can see several ends and still go on.
struct ProcessEnded {
  int code;
};

// Keeps the no-return promise by throwing: the parser never gets control back after asking for the
// end, just as with a real exit.
[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }

// What one parse did: the exit code (-1 when it returned) and what it printed.
struct ParseResult {
  // Stays at -1 unless an end was caught. Zero would not do as the mark, because --help and
  // --version end with code 0.
  int exit_code = -1;
  std::string printed;
};

// The parser's results live in the global DoorControl and LastError, so the fixture resets both
// before each test and Parse returns only the exit code and the printed text.
class CommandLine : public ::testing::Test {
 protected:
  // The tests with tables also call this by hand for each row, since gtest runs it once per test
  // and settings from one row would otherwise remain for the next.
  void SetUp() override {
    DoorControl = DoorControlRecord{};
    LastError = kErrorNone;
    toolkit::SetProcessEndForTest(ThrowProcessEnded);
  }
  void TearDown() override { toolkit::ResetSession(); }

  // Parses the arguments (the program's name goes in front), catching the end.
  ParseResult Parse(std::vector<std::string> arguments, const std::string& started_as = "dinoro") {
    // The name has to go in before the pointers are taken below, because an insertion can move the
    // strings and leave the pointers dangling.
    arguments.insert(arguments.begin(), started_as);
    std::vector<char*> vector;
    // The pointers lead into the strings' own writable buffers, so arguments must stay unchanged
    // and alive until the parser is done.
    for (std::string& argument : arguments) vector.push_back(argument.data());
    // Ends the vector with a null as in a real argv. The count handed to the parser comes from
    // arguments, so it leaves this entry out: {"-N", "5"} gives a count of 3 with the name.
    vector.push_back(nullptr);
    char* buffer = nullptr;
    size_t size = 0;
    // Collects the output in memory that grows as needed. buffer and size are only dependable
    // after a flush or a close.
    FILE* output = open_memstream(&buffer, &size);
    toolkit::SetCommandLineOutput(output);
    ParseResult result;
    try {
      DoorParseCommandLine(static_cast<int>(arguments.size()), vector.data());
    } catch (const ProcessEnded& ended) {
      result.exit_code = ended.code;
    }
    // Closing comes after the catch, so it happens for a parse that returned and for one that
    // ended, and it brings buffer and size up to date before they are read.
    std::fclose(output);
    result.printed.assign(buffer, size);
    // The memory stream leaves its buffer to the caller, who releases it with free once the text
    // has been copied.
    std::free(buffer);
    return result;
  }
};

// Compared as a whole with the output of -? and -H, so spelling and spacing count too. It is not
// the list of what the parser takes: -HANDLE and -TELNET work without a line here, and -CONFIG has
// a line but is refused.
constexpr char kHelpText[] =
    "AVALIABLE COMMAND LINE OPTIONS (Some can be overriden by config/drop file)\n"
    " -C or -CONFIG    - Specfies configuration filename.\n"
    " -L or -LOCAL     - Causes door to operate in local mode, without requiring a\n"
    "                    door information (drop) file.\n"
    " -D or -DROPFILE  - Door information file directory and/or filename.\n"
    " -N x or -NODE x  - Sets the node number to use.\n"
    " -B x or -BPS x   - Sets the serial port <---> modem bps (baud) rate to use.\n"
    " -P x or -PORT x  - Sets serial port to use. For COM1: use -P 0 or -P COM1, for\n"
    "                    COM2: use -P 1 or -P COM2, etc.\n"
    " -ADDRESS x       - Sets serial port address in HEXIDECIMAL (if no FOSSIL).\n"
    " -IRQ x           - Sets the serial port IRQ line (if FOSSIL is not used).\n"
    " -NOFOSSIL        - Disables use of FOSSIL driver, even if available.\n"
    " -NOFIFO          - Disables use of 16550 FIFO buffers (only if no FOSSIL).\n"
    " -MAXTIME x       - Sets the maximum number of minutes that any user will be\n"
    "                    permitted to access the door, regardless of time left.\n"
    " -SILENT          - Operate in silent mode, with no local display.\n"
    " -G or -GRAPHICS  - Unless followed by 0 or N, turns on ANSI display mode.\n"
    " -BBSNAME x       - Name of BBS.\n"
    " -USERNAME x      - Name of user who is currently online.\n"
    " -TIMELEFT x      - User's time remaining online.\n"
    " -SECURITY x      - User's security level.\n"
    " -LOCATION x      - Location from which user is calling.\n"
    " -?, -H or -HELP  - Displays command-line help and exits.\n";

struct SettingCase {
  std::vector<std::string> arguments;
  const char* setting;
  // Called after the parse, so it reads the global record as the parser left it. The wide signed
  // result holds both -1 and 4294967295 without loss.
  std::function<long long()> value;
  long long expected;
};

// Names match in any letter case after one - or /, and only as a whole: -NODES and --NODE leave
// the node at 0. Stray words and unknown options are passed over. Numbers skip leading blanks and
// stop at the first character that is not a digit, so " \t+7x" gives 7 and "abc" gives 0.
TEST_F(CommandLine, OptionsSetTheirSettings) {
  // Node numbers wrap at 65536: -5 becomes 65531 and 70000 becomes 4464. The option takes the next
  // argument whatever it looks like, so in "-N -L" the -L is used up as a number and local mode
  // stays off.
  auto node = [] { return static_cast<long long>(DoorControl.NodeNumber); };
  // A bare number is taken as it is, while the number after COM is lowered by one: "1" and "COM2"
  // both give 1. "COM" without a number counts as 0 and so gives -1.
  auto port = [] { return static_cast<long long>(DoorControl.SerialPort); };
  auto bps = [] { return static_cast<long long>(DoorControl.SerialBps); };
  // ANSI mode is already on as a start value, so the rows that expect 0 are the ones that show -G
  // reading its value. Only a zero number or a lone N turns it off; "No" leaves it on. The value
  // is optional: in "-G -L" the -L still acts as an option.
  auto ansi = [] { return static_cast<long long>(DoorControl.AnsiMode); };
  auto local = [] { return static_cast<long long>(DoorControl.LocalMode); };
  // Records which serial settings came from the command line: 1 for the speed, 2 for the port, and
  // 3 when both were given.
  auto serial_bits = [] { return static_cast<long long>(DoorControl.CommandLineSerial); };
  const SettingCase cases[] = {
      {{"-N", "5"}, "NodeNumber", node, 5},
      {{"/node", "5"}, "NodeNumber", node, 5},
      {{"-NoDe", "12"}, "NodeNumber", node, 12},
      {{"-N", "-5"}, "NodeNumber", node, 65531},
      {{"-N", " \t+7x"}, "NodeNumber", node, 7},
      {{"-N", "abc"}, "NodeNumber", node, 0},
      {{"-N", "70000"}, "NodeNumber", node, 70000 - 65536},
      {{"-NODES", "5"}, "NodeNumber", node, 0},
      {{"--NODE", "5"}, "NodeNumber", node, 0},
      {{"5", "-N", "3", "x"}, "NodeNumber", node, 3},
      {{"-N", "-L"}, "NodeNumber", node, 0},
      {{"-N", "-L"}, "LocalMode", local, 0},
      {{"-L"}, "LocalMode", local, 1},
      {{"/local"}, "LocalMode", local, 1},
      {{"-P", "COM2"}, "SerialPort", port, 1},
      {{"-p", "com2"}, "SerialPort", port, 1},
      {{"-PORT", "1"}, "SerialPort", port, 1},
      {{"-P", "0"}, "SerialPort", port, 0},
      {{"-P", "COM1"}, "SerialPort", port, 0},
      {{"-P", "COM"}, "SerialPort", port, -1},
      {{"-P", "0"}, "CommandLineSerial", serial_bits, 2},
      {{"-B", "2400"}, "SerialBps", bps, 2400},
      {{"-BAUD", "38400"}, "CommandLineSerial", serial_bits, 1},
      {{"-BPS", "115200", "-P", "0"}, "CommandLineSerial", serial_bits, 3},
      {{"-B", "-1"}, "SerialBps", bps, 4294967295LL},
      {{"-G"}, "AnsiMode", ansi, 1},
      {{"-G", "1"}, "AnsiMode", ansi, 1},
      {{"-G", "0"}, "AnsiMode", ansi, 0},
      {{"-G", "00"}, "AnsiMode", ansi, 0},
      {{"-G", "n"}, "AnsiMode", ansi, 0},
      {{"-GRAPHICS", "N"}, "AnsiMode", ansi, 0},
      {{"-G", "No"}, "AnsiMode", ansi, 1},
      {{"-G", "-L"}, "LocalMode", local, 1},
      {{"-G", "0", "-G"}, "AnsiMode", ansi, 1},
      {{"-G", "0", "-N", "4"}, "NodeNumber", node, 4},
      {{"-ADDRESS", "0x3F8"}, "SerialAddress", [] { return (long long)DoorControl.SerialAddress; }, 0x3F8},
      {{"-address", "2f8"}, "SerialAddress", [] { return (long long)DoorControl.SerialAddress; }, 0x2F8},
      {{"-IRQ", "260"}, "SerialIrq", [] { return (long long)DoorControl.SerialIrq; }, 4},
      {{"-HANDLE", "65535"}, "SerialHandle", [] { return (long long)DoorControl.SerialHandle; }, -1},
      {{"-HANDLE", "7"}, "SerialHandle", [] { return (long long)DoorControl.SerialHandle; }, 7},
      {{"-HANDLE", "7"}, "SerialHandleGiven", [] { return (long long)DoorControl.SerialHandleGiven; }, 1},
      {{"-MAXTIME", "30"}, "MaxTime", [] { return (long long)DoorControl.MaxTime; }, 30},
      {{"-TIMELEFT", "90"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, 90},
      // Held at the largest like the drop files' minutes, never wrapped negative.
      {{"-TIMELEFT", "32767"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, 32767},
      {{"-TIMELEFT", "32768"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, 32767},
      {{"-TIMELEFT", "65535"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, 32767},
      {{"-TIMELEFT", "9999999999"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, 32767},
      {{"-TIMELEFT", "-5"}, "TimeLeft", [] { return (long long)DoorControl.TimeLeft; }, -5},
      {{"-SECURITY", "-2"}, "SecurityLevel", [] { return (long long)DoorControl.SecurityLevel; }, -2},
      {{"-NOFOSSIL"}, "NoFossil", [] { return (long long)DoorControl.NoFossil; }, 1},
      {{"-nofifo"}, "NoFifo", [] { return (long long)DoorControl.NoFifo; }, 1},
      {{"-SILENT"}, "SilentMode", [] { return (long long)DoorControl.SilentMode; }, 1},
      {{"-TELNET"}, "TelnetHandling", [] { return (long long)DoorControl.TelnetHandling; }, 1},
      {{"-PERSONALITY", "-L"}, "LocalMode", local, 1},
      {{"-PERSONALITY", "7", "-X"}, "NodeNumber", node, 0},
  };
  for (const SettingCase& row : cases) {
    // Clears what the previous row set; without it a row expecting 0 could fail on an earlier
    // row's value.
    SetUp();
    std::string shown;
    for (const std::string& argument : row.arguments) shown += argument + " ";
    const ParseResult result = Parse(row.arguments);
    EXPECT_EQ(result.exit_code, -1) << shown;
    EXPECT_EQ(result.printed, "") << shown;
    EXPECT_EQ(row.value(), row.expected) << shown << "-> " << row.setting;
  }
}

TEST_F(CommandLine, NoArgumentsSetOnlyTheStartValues) {
  // Both fields begin with values other than the parser's start values, so the comparison below
  // proves that the parser writes them itself.
  DoorControl.AnsiMode = false;
  DoorControl.TimeLeft = 5;
  Parse({});
  DoorControlRecord expected{};
  expected.CommandLineSeen = true;
  expected.AnsiMode = true;
  expected.TimeLeft = 60;
  // Comparing the whole record catches a write to any other field, without a check for each one.
  EXPECT_EQ(std::memcmp(&DoorControl, &expected, sizeof expected), 0);
}

// Calls the parser directly because Parse always supplies a vector. The count of 3 must not be
// believed when the vector is null: the error is recorded and the parser returns before the start
// values are set, so TimeLeft is 0 and not 60.
TEST_F(CommandLine, NoArgumentVectorRecordsInvalidParameter) {
  DoorParseCommandLine(3, nullptr);
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  EXPECT_FALSE(DoorControl.CommandLineSeen);
  EXPECT_EQ(DoorControl.TimeLeft, 0);
}

// The refusal ends the parse at that option, so the -L behind it never takes effect, and the
// message repeats the option as it was typed.
TEST_F(CommandLine, AConfigurationFileIsRefusedByEveryNameOfTheOption) {
  for (const char* option : {"-C", "/config", "-CONFIGFILE", "-CfgFile", "-CFG"}) {
    const ParseResult result = Parse({"-N", "4", option, "door.cfg", "-L"});
    EXPECT_EQ(result.exit_code, 1) << option;
    EXPECT_EQ(result.printed, std::string("Refused option ") + option +
                                  " door.cfg: the door reads no configuration file; its settings are the command "
                                  "line's\noptions and the environment's (dinoro --help lists them).\n");
    EXPECT_FALSE(DoorControl.LocalMode) << option;
    EXPECT_STREQ(DoorControl.ConfigFileName, "") << option;
  }
  // A missing value is noticed before the refusal, so a lone -C gets the ordinary message.
  EXPECT_EQ(Parse({"-C"}).printed, "Missing parameter for option: -C\n");
}

TEST_F(CommandLine, LongHelpListsEveryOptionAndLongVersionNamesTheDoorBothWithCodeZero) {
  // The version line is built from these two fields. They are set once and last through the later
  // parses of this test, as SetUp does not run again.
  std::strcpy(DoorControl.ProgramName, "Dinoro");
  std::strcpy(DoorControl.ProgramVersion, "Release 0896");
  const ParseResult help = Parse({"-N", "4", "--help", "-L"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.printed, toolkit::FullHelpText());
  EXPECT_FALSE(DoorControl.LocalMode);
  // Walks the parser's own list of names, so an option added there without a place in the long
  // help fails here.
  for (std::string_view name : toolkit::AcceptedOptionNames()) {
    const std::string option = "-" + std::string(name);
    bool listed = false;
    // Goes on to later matches because the first may be part of a longer name: "-N" is also found
    // inside "-NODE", where the next character is neither a blank, a comma nor a line end.
    for (size_t at = help.printed.find(option); at != std::string::npos && !listed;
         at = help.printed.find(option, at + 1)) {
      // A match at the very end of the text reads the terminating null, which std::string allows
      // at index size().
      const char after = help.printed[at + option.size()];
      listed = (at == 0 || help.printed[at - 1] == ' ') && (after == ' ' || after == ',' || after == '\n');
    }
    EXPECT_TRUE(listed) << option;
  }
  const ParseResult version = Parse({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.printed, "dinoro " DINORO_VERSION " (Dinoro Release 0896)\n");
  DoorControl.ProgramVersion[0] = '\0';  // a door that names no version
  EXPECT_EQ(Parse({"--version"}).printed, "dinoro " DINORO_VERSION " (Dinoro)\n");
  // Only the whole lower-case words: --HELP is the name -HELP, which the table lacks.
  for (const char* other : {"--HELP", "--helpme", "--Version"}) EXPECT_EQ(Parse({other}).exit_code, -1) << other;
}

TEST_F(CommandLine, LongHelpNamesTheCommandStartedAndEndsWithTheDoorsOwnLines) {
  // Another author's door on the toolkit, started by its path, with no lines of its own.
  const ParseResult bare = Parse({"--help"}, "/opt/doors/noticeboard");
  // The usage line shows only the last part of the path the door was started by. The + 1 keeps the
  // line end in the comparison.
  EXPECT_EQ(bare.printed.substr(0, bare.printed.find('\n') + 1),
            "Usage: noticeboard [option ...]   (a BBS host starts it for a caller, e.g. noticeboard -N 3 -D "
            "/bbs/node3/)\n");
  const std::string toolkit_end = "(the sysop's keys, time or inactivity limits).\n";
  EXPECT_EQ(bare.printed.substr(bare.printed.size() - toolkit_end.size()), toolkit_end);
  // A file name of one particular door must not turn up in the help of another.
  EXPECT_EQ(bare.printed.find("master.dat"), std::string::npos);
  // Set after the first parse, so the next help text must equal the first one with exactly these
  // lines added at the end.
  DoorControl.HelpText = "See noticeboard(1).\n";
  EXPECT_EQ(Parse({"--help"}, "/opt/doors/noticeboard").printed, bare.printed + "See noticeboard(1).\n");
  EXPECT_NE(Parse({"-CONFIG", "door.cfg"}, "noticeboard").printed.find("(noticeboard --help lists them)"),
            std::string::npos);
}

// Fifty-nine characters fit and sixty do not. A path that is too long neither ends the parse nor
// prints anything; it leaves the path empty and sets the flag. The last -D decides both: a good
// one clears the flag, and a long one also removes the good path before it.
TEST_F(CommandLine, ADropPathThatDoesNotFitIsMarkedAndNeverCut) {
  const struct {
    std::vector<std::string> arguments;
    std::string path;
    bool too_long;
  } cases[] = {
      {{"-D", std::string(59, 'p')}, std::string(59, 'p'), false},
      {{"-D", std::string(60, 'p')}, "", true},
      {{"-DROPFILE", std::string(300, 'p')}, "", true},
      {{"-D", std::string(60, 'p'), "-D", "/bbs/node1"}, "/bbs/node1", false},
      {{"-D", "/bbs/node1", "-D", std::string(60, 'p')}, "", true},
  };
  for (const auto& row : cases) {
    SetUp();
    const ParseResult result = Parse(row.arguments);
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_EQ(result.printed, "");
    EXPECT_EQ(std::string(DoorControl.DropFilePath), row.path) << row.arguments.size();
    EXPECT_EQ(DoorControl.DropFilePathTooLong, row.too_long) << row.arguments.size();
  }
}

// The words are joined with single blanks, and the next option ends them and is still carried out
// itself, as -N 3 shows at the end.
TEST_F(CommandLine, WordsAreJoinedUntilTheNextOption) {
  Parse({"-L", "-USERNAME", "John", "Smith", "-LOCATION", "Port", "of", "Spain", "-BBSNAME", "The", "Dock", "-N", "3"});
  EXPECT_TRUE(DoorControl.LocalMode);
  EXPECT_STREQ(DoorControl.UserName, "John Smith");
  EXPECT_STREQ(DoorControl.UserLocation, "Port of Spain");
  EXPECT_STREQ(DoorControl.BbsName, "The Dock");
  EXPECT_EQ(DoorControl.NodeNumber, 3);
}

TEST_F(CommandLine, AnOptionRightAfterWordsOptionLeavesThemEmpty) {
  // An old value shows that the option empties the field rather than leaving it alone. Unlike -N,
  // an option that takes words does not use up the -L behind it.
  std::strcpy(DoorControl.UserName, "Old");
  Parse({"-USERNAME", "-L"});
  EXPECT_STREQ(DoorControl.UserName, "");
  EXPECT_TRUE(DoorControl.LocalMode);
}

TEST_F(CommandLine, WordsBeyondTheCapacityAreCutAndNothingElseChanges) {
  // Forty characters of words, blanks included.
  Parse({"-USERNAME", "Abcdefghij", "Abcdefghi", "Abcdefghi", "Abcdefghi"});
  // Thirty-five characters remain of the forty: 10 + 1 + 9 + 1 + 9 + 1 + 4, so the last word is
  // cut after "Abcd".
  EXPECT_STREQ(DoorControl.UserName, "Abcdefghij Abcdefghi Abcdefghi Abcd");
  DoorControlRecord expected{};
  expected.CommandLineSeen = true;
  expected.AnsiMode = true;
  expected.TimeLeft = 60;
  // Takes over the name already checked, so the comparison is about the rest of the record. It
  // also covers the bytes behind the name's end, which must still be zero.
  std::strcpy(expected.UserName, DoorControl.UserName);
  EXPECT_EQ(std::memcmp(&DoorControl, &expected, sizeof expected), 0);

  // The first word alone overfills the field: 25 of its 30 characters stay, and "more" adds
  // nothing.
  Parse({"-LOCATION", std::string(30, 'x'), "more"});
  EXPECT_EQ(std::string(DoorControl.UserLocation), std::string(25, 'x'));
}

// These short forms end with code 1 and the short text, while --help ends with code 0 and the full
// one. The -L behind the option is never reached.
TEST_F(CommandLine, HelpPrintsTheTextAndEndsWithCodeOne) {
  for (const char* option : {"-?", "/?", "-H", "-help", "/HELP"}) {
    const ParseResult result = Parse({"-N", "4", option, "-L"});
    EXPECT_EQ(result.exit_code, 1) << option;
    EXPECT_EQ(result.printed, kHelpText) << option;
    EXPECT_FALSE(DoorControl.LocalMode) << option;
  }
}

// The option is the last argument in each row, since a value is missing only when nothing follows.
// Valid options before it do not change the message.
TEST_F(CommandLine, AMissingValueNamesTheOptionAsTypedAndEndsWithCodeOne) {
  const struct {
    std::vector<std::string> arguments;
    const char* printed;
  } cases[] = {
      {{"-N"}, "Missing parameter for option: -N\n"},
      {{"-L", "/node"}, "Missing parameter for option: /node\n"},
      {{"-n"}, "Missing parameter for option: -n\n"},
      {{"-USERNAME"}, "Missing parameter for option: -USERNAME\n"},
      {{"-N", "1", "-location"}, "Missing parameter for option: -location\n"},
      {{"-P"}, "Missing parameter for option: -P\n"},
      {{"-DROPFILE"}, "Missing parameter for option: -DROPFILE\n"},
      {{"-HANDLE"}, "Missing parameter for option: -HANDLE\n"},
  };
  for (const auto& row : cases) {
    const ParseResult result = Parse(row.arguments);
    EXPECT_EQ(result.exit_code, 1) << row.printed;
    EXPECT_EQ(result.printed, row.printed);
  }
}

TEST_F(CommandLine, ItsEndsWriteNoLog) {
  const std::vector<std::string> cases[] = {{"-N"},     {"-TERMINAL", "vt52"}, {"-C", "door.cfg"}, {"-?"},
                                            {"--help"}, {"--version"}};
  for (const auto& arguments : cases) {
    // A new capture for each case, in place before the parse, so lines from one end cannot be
    // counted against the next.
    test_support::SysopLogCapture log;
    // Makes sure the parse really ended; an empty log after a plain return would prove nothing
    // here.
    EXPECT_NE(Parse(arguments).exit_code, -1) << arguments[0];
    EXPECT_EQ(log.Lines(), std::vector<std::string>{}) << arguments[0];
  }
}

// Each option stands last, where one that needs a value would end with code 1. The unknown -X is
// passed over just as quietly.
TEST_F(CommandLine, OptionsWithoutAValueNeedNoNextArgument) {
  for (const char* option : {"-G", "-L", "-SILENT", "-PERSONALITY", "-TELNET", "-X"}) {
    const ParseResult result = Parse({option});
    EXPECT_EQ(result.exit_code, -1) << option;
    EXPECT_EQ(result.printed, "") << option;
  }
}

}  // namespace
