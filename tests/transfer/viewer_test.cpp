// The restaurant file viewer: the "FILE NOT FOUND!" window with its five
// lines (also without a window), a screen file shown over the main screen,
// the redraw with the panel after Enter, and no other door's screens.
#include "transfer/viewer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/restaurant_table.hpp"
#include "door_core/work_directory.hpp"
#include "platform/exclusive_open.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using test_support::MakeRestaurant;
using test_support::Mode;
using test_support::RunUntilExit;
using test_support::ToolkitSession;
using test_support::WriteFile;

// The window test expects these in rows 10 to 14. The test without a window joins them with
// nothing in between, so an entry must not gain a trailing space or a line end.
const char* const kNotFoundLines[] = {
    "Please check and make sure you have an",      "active restaurant in memory.  You can tell",
    "by looking at the Current Restaurant at the", "top of your screen.  If a name is present,",
    "please notify your sysop of the problem.",
};

class ViewerTest : public ToolkitSession {
 protected:
  // True when the viewer came back by itself, false when the run ended inside it. With no keys
  // typed the tests expect false: the viewer is then still at its [ENTER] prompt, and the screen
  // can be checked as it stood there.
  bool View(char key, const std::string& keys) {
    TypeKeys(keys);
    return RunUntilExit([key] { transfer::ViewRestaurantScreen(key); }) == -1;
  }
  // GoogleTest builds a new fixture object for each test, so each one works with its own
  // DoorDirectory.
  test_support::DoorDirectory door;
};

TEST_F(ViewerTest, EveryKeyBeforeAPickOpensFileNotFound) {
  for (char key = '1'; key <= '5'; ++key) {
    // A new session for each key, so that the window drawn for the key before cannot satisfy the
    // checks.
    StartSession(Mode::kAnsi);
    ASSERT_FALSE(View(key, "")) << key;
    EXPECT_NE(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos) << key;
    for (int i = 0; i < 5; ++i) {
      // Offsets in RowText count from 0 and columns from 1, so offset 17 is column 18. Padding and
      // cutting the expected text to 45 characters also demands blanks after a short line: the
      // last one has 40 characters and needs 5.
      EXPECT_EQ(Screen().RowText(10 + i).substr(17, 45),
                (std::string(kNotFoundLines[i]) + std::string(45, ' ')).substr(0, 45))
          << key << " line " << i;
    }
    // 27 is 0x1B, bright cyan on blue; 31 in the next check is 0x1F, bright white on blue.
    EXPECT_EQ(Screen().At(10, 18).attribute, 27);
    EXPECT_EQ(Screen().At(9, 17).attribute, 31);
    EXPECT_EQ(Screen().RowText(23).substr(71, 7), "[ENTER]");
  }
}

TEST_F(ViewerTest, AfterEnterTheMainScreenComesBackWithoutAPanel) {
  ASSERT_TRUE(View('1', "\r"));
  EXPECT_EQ(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  // With a restaurant picked its name starts here, at column 24 of row 5; blanks show that no name
  // was drawn.
  EXPECT_EQ(Screen().RowText(5).substr(23, 20), std::string(20, ' '));
}

TEST_F(ViewerTest, WithoutAWindowTheLinesAreStillSent) {
  StartSession(Mode::kPlain);
  ASSERT_FALSE(View('2', ""));
  std::string all;
  for (const char* text : kNotFoundLines) all += text;
  EXPECT_NE(TakeSent().find(all), std::string::npos);
}

TEST_F(ViewerTest, TheKeysScreenFileIsShownAndThePanelRedrawnAfter) {
  door.LoadRestaurants({MakeRestaurant("Pizza Palace", 1)});
  data::CurrentRestaurant = 1;
  // The order follows the keys: '1' + i opens names[i], so '4' opens map.ans.
  const char* names[] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};
  // The escape sequence puts the cursor at row 2, column 2, which is why the check below reads
  // from offset 1.
  for (int i = 0; i < 5; ++i) WriteFile(door.Work(names[i]), "\x1b[2;2HSCREEN " + std::string(names[i]));
  for (int i = 0; i < 5; ++i) {
    StartSession(Mode::kAnsi);
    ASSERT_FALSE(View(static_cast<char>('1' + i), ""));
    EXPECT_EQ(Screen().RowText(2).substr(1, 7 + std::string(names[i]).size()), "SCREEN " + std::string(names[i]));
    EXPECT_EQ(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  }
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(View('4', "\r"));
  EXPECT_EQ(Screen().RowText(2).find("SCREEN"), std::string::npos);
  EXPECT_EQ(Screen().RowText(5).substr(23, 12), "Pizza Palace");
}

TEST_F(ViewerTest, AnEmptyFileCountsAsShown) {
  WriteFile(door.Work("map.ans"), "");
  // No restaurant is loaded in this test: the file's presence decides, not its size, and the
  // prompt still waits for Enter.
  ASSERT_FALSE(View('4', ""));
  EXPECT_EQ(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  EXPECT_EQ(Screen().RowText(23).substr(71, 7), "[ENTER]");
}

TEST_F(ViewerTest, AScreenFileThatIsALinkIsNotShown) {
  // A packet that brought restad.ans as a link to a file the door can read.
  WriteFile(door.Path("secret.txt"), "root:x:0:0:root:/root:/bin/bash");
  // Must succeed: without the link the file would just be missing, and the same window would
  // appear with nothing tested.
  ASSERT_EQ(symlink(door.Path("secret.txt").c_str(), door.Work("restad.ans").c_str()), 0);
  StartSession(Mode::kAnsi);
  ASSERT_FALSE(View('1', ""));
  EXPECT_NE(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  // The window alone does not prove this: the target's text could have been sent first and then
  // drawn over.
  EXPECT_EQ(TakeSent().find("root:x"), std::string::npos);
}

TEST_F(ViewerTest, ADoorWithoutAWorkDirectoryOfItsOwnShowsNoOtherCallersScreens) {
  // Node 4 with all 26 work directories held by other live doors; the last
  // one holds another caller's screens.
  DoorControl.NodeNumber = 4;
  // The handles keep the locks until the end of the test, so CreateWorkDirectory finds each of
  // these names taken.
  std::vector<int> held;
  for (const std::string name : {"4",  "4b", "4c", "4d", "4e", "4f", "4g", "4h", "4i", "4j", "4k", "4l", "4m",
                                 "4n", "4o", "4p", "4q", "4r", "4s", "4t", "4u", "4v", "4w", "4x", "4y", "4z"}) {
    std::filesystem::create_directory(door.Path("temp/" + name));
    held.push_back(platform::LockDirectory(door.Path("temp/" + name)).handle);
  }
  const char* names[] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};
  for (const char* name : names) WriteFile(door.Path(std::string("temp/4z/") + name), "ANOTHER CALLER'S SCREEN");
  testing::internal::CaptureStderr();
  door::CreateWorkDirectory();
  testing::internal::GetCapturedStderr();
  // A restaurant is picked, so the window below comes from the lack of a work directory and not
  // from the lack of a pick.
  door.LoadRestaurants({MakeRestaurant("Pizza Palace", 1)});
  data::CurrentRestaurant = 1;
  for (char key = '1'; key <= '5'; ++key) {
    StartSession(Mode::kAnsi);
    ASSERT_FALSE(View(key, "")) << key;
    EXPECT_EQ(TakeSent().find("ANOTHER CALLER"), std::string::npos) << key;
    EXPECT_NE(Screen().RowText(9).find("FILE NOT FOUND!"), std::string::npos) << key;
  }
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(View('1', "\r"));
  EXPECT_EQ(Screen().RowText(5).substr(23, 12), "Pizza Palace") << "the panel after Enter";
  for (int handle : held) platform::ReleaseDirectoryLock(handle);
}

}  // namespace
