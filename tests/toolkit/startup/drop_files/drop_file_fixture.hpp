// Shared ground for the drop-file tests: a clean DoorControl, no BBS
// environment variables, an empty current directory and a drop directory,
// a fixed clock, and helpers to write drop files and look at settings.
#pragma once

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "tests/support/temp_directory.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/drop_files/drop_file_write.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/startup/startup.hpp"
#include "toolkit/startup/startup_settings.hpp"

namespace drop_file_test {

inline constexpr time_t kStartTime = 1700000000;
inline const char* const kEnvironment[] = {"TASK", "RA", "QUICK", "PCB", "BBS", "WCNODEID"};

// The lines joined, each followed by the line end.
inline std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A fixture file of tests/fixtures/dropfiles.
inline std::string Fixture(const std::string& name) {
  return test_support::ReadFile(std::string(DINORO_SOURCE_DIR) + "/tests/fixtures/dropfiles/" + name);
}

// Sets a file's modification time.
inline void SetModified(const std::string& path, time_t when) {
  utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// One setting of DoorControl as text, by its name.
inline std::string Setting(const std::string& name) {
#define DROP_TEXT(field) \
  if (name == #field) return DoorControl.field;
#define DROP_NUMBER(field) \
  if (name == #field) return std::to_string(+DoorControl.field);
  // The formatter cannot lay out a list of macro calls: the function stays as written.
  // clang-format off
  DROP_TEXT(BbsName) DROP_TEXT(SysopName) DROP_TEXT(UserName) DROP_TEXT(UserAlias) DROP_TEXT(UserLocation)
  DROP_TEXT(UserPassword) DROP_TEXT(HomePhone) DROP_TEXT(DataPhone) DROP_TEXT(LastCallDate)
  DROP_TEXT(BirthDate) DROP_TEXT(ExpirationDate) DROP_TEXT(LoginTime) DROP_TEXT(LastCallTime)
  DROP_TEXT(EventTime) DROP_TEXT(UserComment) DROP_TEXT(CallSign)
  DROP_NUMBER(UserNumber) DROP_NUMBER(SecurityLevel) DROP_NUMBER(ScreenWidth) DROP_NUMBER(ScreenLength)
  DROP_NUMBER(NodeNumber) DROP_NUMBER(TimeLeft) DROP_NUMBER(SerialPort) DROP_NUMBER(SerialBps)
  DROP_NUMBER(ConnectBps) DROP_NUMBER(SerialAddress) DROP_NUMBER(SerialIrq) DROP_NUMBER(FlowControl)
  DROP_NUMBER(AnsiMode) DROP_NUMBER(AvatarMode) DROP_NUMBER(RipMode) DROP_NUMBER(ExpertMode)
  DROP_NUMBER(ErrorFreeConnection) DROP_NUMBER(SysopFlag) DROP_NUMBER(CoSysopFlag) DROP_NUMBER(PagePausing)
  DROP_NUMBER(TimesOn) DROP_NUMBER(Uploads) DROP_NUMBER(Downloads) DROP_NUMBER(KbUploaded)
  DROP_NUMBER(KbDownloaded) DROP_NUMBER(KbDownloadedToday) DROP_NUMBER(MessagesLeft)
  DROP_NUMBER(SfDoorsFlag17) DROP_NUMBER(SfDoorsFlag35) DROP_NUMBER(SfDoorsNumber22)
  DROP_NUMBER(SfDoorsNumber23) DROP_NUMBER(SerialHandle) DROP_NUMBER(SerialHandleGiven)
  DROP_NUMBER(Door32CommType) DROP_NUMBER(Door32Handle) DROP_NUMBER(LocalMode)
#undef DROP_TEXT
#undef DROP_NUMBER
  if (name == "Sex") return std::string(1, DoorControl.Sex);
  ADD_FAILURE() << "no setting named " << name;
  return {};
}
// clang-format on

struct Expected {
  const char* setting;
  std::string value;
};

// Checks a list of settings, naming the case on failure.
inline void ExpectSettings(const std::string& context, const std::vector<Expected>& expected) {
  for (const Expected& row : expected) EXPECT_EQ(Setting(row.setting), row.value) << context << ": " << row.setting;
}

class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* variable : kEnvironment) unsetenv(variable);
    DoorControl = DoorControlRecord{};
    std::strcpy(DoorControl.ProgramName, "Dinoro");
    LastError = kErrorNone;
    toolkit::ResetSession();
    platform::SetClockForTest(kStartTime);
  }
  void TearDown() override {
    for (const char* variable : kEnvironment) unsetenv(variable);
    platform::SetClockForTest(0);
  }

  // Parses a command line (the program name goes in front).
  void Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "dinoro");
    std::vector<char*> vector;
    for (std::string& argument : arguments) vector.push_back(argument.data());
    vector.push_back(nullptr);
    DoorParseCommandLine(static_cast<int>(arguments.size()), vector.data());
  }

  // Parses the command line with the drop directory as drop path, then takes the start-up settings.
  toolkit::StartupOutcome StartWithDropPath(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {"-D", drop.path()});
    Parse(arguments);
    return toolkit::TakeStartupSettings();
  }

  // Ends the session: the minutes left now, the clock moved on, the write-back.
  toolkit::WriteBackResult EndSession(int minutes_left, int minutes_passed) {
    DoorControl.TimeLeft = static_cast<int16_t>(minutes_left);
    platform::SetClockForTest(kStartTime + minutes_passed * 60);
    toolkit::RestoreHeldBackSettings();
    return toolkit::WriteBackDropFile();
  }

  test_support::TempDirectory drop;
  test_support::TempDirectory current;
  test_support::CurrentDirectoryScope in_current{current.path()};
};

}  // namespace drop_file_test
