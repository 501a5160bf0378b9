// The toolkit's own events in the sysop's log: child programs that did not
// start or failed, and the exit with its errorlevel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/drop_files/drop_file.hpp"

namespace {

using test_support::SysopLogCapture;

class DoorEventsLogTest : public test_support::ToolkitSession {
 protected:
  void SetUp() override { StartSession(test_support::Mode::kLocal); }
};

TEST_F(DoorEventsLogTest, AChildProgramNotStartedOrFailingIsLoggedWithItsCommandLine) {
  SysopLogCapture log;
  EXPECT_EQ(DoorSpawn("no-such-program-here packet.dnr"), -1);
  EXPECT_EQ(DoorSpawn("false"), 1);
  EXPECT_EQ(DoorSpawn("true"), 0);
  EXPECT_EQ(log.Events(),
            (std::vector<std::string>{"problem: child program not started: no-such-program-here packet.dnr",
                                      "problem: child program failed with exit code 1: false"}));
}

TEST_F(DoorEventsLogTest, TheExitIsLoggedWithItsErrorlevel) {
  SysopLogCapture log;
  toolkit::ResetDropFile();  // nothing to write back
  EXPECT_EQ(test_support::RunUntilExit([] { DoorExit(3, false); }), 3);
  EXPECT_EQ(log.Events(), std::vector<std::string>{"exit errorlevel 3"});
}

}  // namespace
