// The protocol menu and the driver call: the menu and echo bytes, the keys
// in either case, the driver's argument vector for each protocol and port,
// the exit code as the result, local mode, and the assertions.
#include "transfer/protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using test_support::Mode;
using test_support::RunUntilExit;
using test_support::ToolkitSession;

constexpr char kMenu[] =
    "Available file transfer protocols:\n\r"
    "    [X] XModem\n\r"
    "    [C] XModem/CRC\n\r"
    "    [1] XModem/1K\n\r"
    "    [Y] YModem\n\r"
    "    [G] YModem-G\n\r"
    "    [Z] ZModem\n\r\n\r"
    "Please select a protocol: ";

class ProtocolTest : public ToolkitSession {};

// One menu case: the keys typed, the code returned, and the text that must follow the menu.
struct ChoiceCase {
  const char* keys;
  int16_t code;
  const char* echo;
};

TEST_F(ProtocolTest, TheMenuAndEachKeyInEitherCase) {
  // The last case splits its literal because the hex escape would otherwise take in the digit 2
  // after it.
  const ChoiceCase cases[] = {
      {"X", 0, "XModem\n\r"},
      {"x", 0, "XModem\n\r"},
      {"c", 1, "XModem/CRC\n\r"},
      {"1", 2, "XModem/1K\n\r"},
      {"y", 3, "YModem\n\r"},
      {"G", 4, "YModem-G\n\r"},
      {"z", 5, "ZModem\n\r"},
      {"Z", 5, "ZModem\n\r"},
      {"aq\r\x1b"
       "2Y",
       3, "YModem\n\r"},  // keys outside the menu are ignored without a trace
  };
  for (const ChoiceCase& c : cases) {
    StartSession(Mode::kAnsi);
    TypeKeys(c.keys);
    // Starts outside 0 to 5, so a choice that was never stored cannot pass for XModem, whose code
    // is 0.
    int16_t code = -1;
    // RunUntilExit gives -1 when the action returned by itself instead of ending the door.
    ASSERT_EQ(RunUntilExit([&] { code = transfer::ChooseProtocol(); }), -1) << c.keys;
    EXPECT_EQ(code, c.code) << c.keys;
    EXPECT_EQ(TakeSent(), std::string(kMenu) + c.echo) << c.keys;
  }
}

// The first nine keys pick protocols that are not on offer here, so they must leave neither a
// result nor an echo; only the final z is taken.
TEST_F(ProtocolTest, EscapingEveryControlCharacterOffersZModemAloneAndSaysWhy) {
  StartSession(Mode::kAnsi);
  DoorControl.EscapeControl = true;
  TypeKeys("xXcC1yYgGz");
  int16_t code = -1;
  ASSERT_EQ(RunUntilExit([&] { code = transfer::ChooseProtocol(); }), -1);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(TakeSent(),
            "Available file transfer protocols:\n\r"
            "    [Z] ZModem\n\r\n\r"
            "    XModem and YModem cannot pass this BBS's line.\n\r\n\r"
            "Please select a protocol: ZModem\n\r");
}

// One vector case. The port is counted from 0 but passed to the driver counted from 1, so port 3
// appears as "port 4".
struct VectorCase {
  int16_t protocol;
  int16_t port;
  const char* expected;  // the arguments joined by blanks
  bool escape_control = false;
};

TEST_F(ProtocolTest, TheDriversArgumentsForEachProtocolAndPort) {
  // Codes 0 and 1 share one vector, as do 3 and 4; code 2 differs from 0 only by -k.
  const VectorCase cases[] = {
      {0, 0, "DSZ port 1 restrict sx PIZZA.dnr"},
      {1, 0, "DSZ port 1 restrict sx PIZZA.dnr"},
      {2, 0, "DSZ port 1 restrict sx -k PIZZA.dnr"},
      {3, 0, "DSZ port 1 restrict sb PIZZA.dnr"},
      {4, 0, "DSZ port 1 restrict sb PIZZA.dnr"},
      {5, 0, "DSZ port 1 restrict sz PIZZA.dnr"},
      {0, 3, "DSZ port 4 restrict sx PIZZA.dnr"},
      {1, 3, "DSZ port 4 restrict sx PIZZA.dnr"},
      {2, 3, "DSZ port 4 restrict sx -k PIZZA.dnr"},
      {3, 3, "DSZ port 4 restrict sb PIZZA.dnr"},
      {4, 3, "DSZ port 4 restrict sb PIZZA.dnr"},
      {5, 3, "DSZ port 4 restrict sz PIZZA.dnr"},
      {5, 0, "DSZ port 1 restrict sz -e PIZZA.dnr", true},
      {2, 0, "DSZ port 1 restrict sx -k PIZZA.dnr", true},  // only ZModem can escape
  };
  for (const VectorCase& c : cases) {
    const char* arguments[transfer::kArgumentSlots];
    // The vector holds pointers, so the port's digits need a buffer in the caller that lives as
    // long as the vector.
    char port_text[8];
    const int count =
        transfer::BuildDriverArguments("PIZZA.dnr", c.protocol, c.port, c.escape_control, arguments, port_text);
    std::string joined;
    for (int i = 0; i < count; ++i) joined += (i > 0 ? " " : "") + std::string(arguments[i]);
    EXPECT_EQ(joined, c.expected);
    // The count leaves out the closing null. The array starts uninitialised, so the null must have
    // been written.
    EXPECT_EQ(arguments[count], nullptr) << c.expected;
  }
}

// The null is checked after each addition, since a caller may stop at any length.
TEST_F(ProtocolTest, AddArgumentKeepsTheVectorClosed) {
  const char* arguments[transfer::kArgumentSlots];
  const char* text = "one";
  int count = 0;
  transfer::AddArgument(arguments, &count, text);
  EXPECT_EQ(count, 1);
  // On two char pointers EXPECT_EQ compares addresses, not characters.
  EXPECT_EQ(arguments[0], text);  // stored, not copied
  EXPECT_EQ(arguments[1], nullptr);
  transfer::AddArgument(arguments, &count, "two");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(arguments[2], nullptr);
}

using ProtocolDeathTest = ProtocolTest;

// Each call passes a single null, so the message shows which check stopped it. The line number is
// left open so that edits to the source do not break the match.
TEST_F(ProtocolDeathTest, NullArgumentsStopWithTheAssertionMessage) {
  // This style runs the test binary afresh for each death check instead of continuing in a forked
  // copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* arguments[transfer::kArgumentSlots];
  int count = 0;
  EXPECT_DEATH((void)transfer::TransferFile(nullptr, 5),
               "^Assertion failed: pszFilename != NULL, file dnrdoor1, line [0-9]+\n");
  EXPECT_DEATH(transfer::AddArgument(nullptr, &count, "x"),
               "^Assertion failed: papszArguments != NULL, file dnrdoor1, line [0-9]+\n");
  EXPECT_DEATH(transfer::AddArgument(arguments, nullptr, "x"),
               "^Assertion failed: pnCount != NULL, file dnrdoor1, line [0-9]+\n");
  EXPECT_DEATH(transfer::AddArgument(arguments, &count, nullptr),
               "^Assertion failed: pszNewArgument != NULL, file dnrdoor1, line [0-9]+\n");
}

class TransferFileTest : public ToolkitSession {
 protected:
  test_support::DoorDirectory door;
  test_support::SysopLogCapture log;
};

// TransferFile logs a result with or without BeginDownload before it. LogDownloadCutOff writes
// only while a begun download has no result: silent after the first transfer, it reports "protocol
// none" after the second BeginDownload.
TEST_F(TransferFileTest, EveryDownloadIsLoggedWithItsResultAndWhy) {
  log.Use();
  door.InstallProgram("DSZ", "exit 0");
  transfer::BeginDownload("PIZZA.dnr");
  EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 5), 1);
  transfer::LogDownloadCutOff();  // nothing left under way
  door.InstallProgram("DSZ", "exit 128");
  EXPECT_EQ(transfer::TransferFile("dnrview.zip", 3), 0);
  // With PATH reduced to this directory DSZ is not found, which the log must tell apart from a
  // driver that ran and failed.
  setenv("PATH", door.Path("nowhere").c_str(), 1);
  EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 2), 0);
  transfer::BeginDownload("PIZZA.dnr");
  transfer::LogDownloadCutOff();  // the door ends at the protocol menu
  StartSession(Mode::kLocal);
  log.Use();
  EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 5), 0);
  // The whole list is compared, so order counts: a child program's problem comes before the
  // download line it explains, and local mode adds no such problem.
  const std::vector<std::string> expected = {
      "download PIZZA.dnr protocol ZModem: sent",
      "problem: child program failed with exit code 128: DSZ port 1 restrict sb dnrview.zip",
      "download dnrview.zip protocol YModem: not completed (driver exit code 128)",
      "problem: child program not started: DSZ port 1 restrict sx -k PIZZA.dnr",
      "download PIZZA.dnr protocol XModem/1K: not completed (driver not started)",
      "download PIZZA.dnr protocol none: not completed (door ended at the protocol menu)",
      "download PIZZA.dnr protocol ZModem: not completed (local mode)",
  };
  EXPECT_EQ(log.Events(), expected);
}

TEST_F(TransferFileTest, TheDriversExitCodeIsTheResult) {
  DoorControl.SerialPort = 1;
  door.InstallProgram("DSZ", "exit 0");
  EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 5), 1);
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n2\nrestrict\nsz\nPIZZA.dnr\n");
  EXPECT_EQ(TakeSent(), "Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r");
  // Every nonzero code tried gives the same 0; the number itself survives only in the log.
  for (int code : {1, 2, 128}) {
    door.InstallProgram("DSZ", "exit " + std::to_string(code));
    EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 0), 0) << code;
  }
}

TEST_F(TransferFileTest, ADriverThatCannotStartIsAFailedTransfer) {
  // This test installs no DSZ, and the narrowed PATH keeps one on the host machine from being
  // found.
  setenv("PATH", door.Path("fakebin").c_str(), 1);
  EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", 5), 0);
}

TEST_F(TransferFileTest, LocalModeNeverRunsTheDriver) {
  StartSession(Mode::kLocal);
  // The script would succeed if run, so a result of 0 and an empty argument record both show that
  // it was not started.
  door.InstallProgram("DSZ", "exit 0");
  for (int16_t protocol = 0; protocol <= 5; ++protocol) {
    EXPECT_EQ(transfer::TransferFile("PIZZA.dnr", protocol), 0) << protocol;
  }
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  EXPECT_NE(Screen().TextDump().find("Operating in local mode; file transfer not possible."), std::string::npos);
}

}  // namespace
