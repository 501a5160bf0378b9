// The bundled sample's art as a caller sees it: the help screen drawn over
// the main screen with a restaurant's panel leaves nothing of them showing
// inside its box, and no map's restaurant name interrupts a street.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/viewer_packets.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kReturningToBbs;

TEST(SampleArt, HelpCoversTheMainScreenAndPanelItIsDrawnOver) {
  e2e::ViewerPackets sample;
  const char* path = std::getenv("PATH");
  DoorProcess door(sample.Door(), {"-B", "38400", "-P", "0", "-N", "1", "-USERNAME", "Jane", "Doe"},
                   {std::string("PATH=") + DINORO_STANDIN_PATH ":" + (path != nullptr ? path : "")});
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door.Press("L", kPickerTitle));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door.WaitForText("Mama Rosa's Trattoria"));
  ASSERT_TRUE(door.Press("H", kEnterPrompt));

  // help.ans alone on a blank terminal of the same kind.
  DoorProcess alone(DoorProcess::Program{"/bin/cat"}, sample.Door(), {"help.ans"});
  ASSERT_EQ(alone.WaitForExit(), 0);
  ASSERT_TRUE(alone.WaitForText("Dinoro Help"));
  // Inside the main screen's outer boxes (columns 2 to 78 of rows 2 to 21)
  // every cell is the help screen's own.
  for (int row = 2; row <= 21; ++row) {
    for (int column = 2; column <= 78; ++column) {
      const e2e::ScreenCell shown = door.At(row, column), own = alone.At(row, column);
      EXPECT_TRUE(shown.character == own.character && shown.attribute == own.attribute)
          << "row " << row << " column " << column << ": '" << shown.character << "' for '" << own.character << "'\n"
          << door.RowText(row);
    }
  }
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door.Press("Q", kReturningToBbs));
  EXPECT_EQ(door.WaitForExit(), 0);
}

// True for the characters a north-south street is drawn with, crossings included.
bool IsVerticalStreet(uint8_t character) {
  static const std::set<uint8_t> kStreet = {0xB3, 0xBA, 0xC5, 0xD7, 0xD8, 0xCE, 0xC2,
                                            0xD2, 0xD1, 0xCB, 0xC1, 0xD0, 0xCF, 0xCA};
  return kStreet.count(character) != 0;
}

TEST(SampleArt, NoMapNameInterruptsAStreet) {
  int maps = 0;
  for (const auto& entry : fs::directory_iterator(DINORO_SOURCE_DIR "/sample/screens")) {
    const toolkit::ScreenModel map = e2e::DoorRendering(test_support::ReadFile(entry.path() / "map.ans"));
    ++maps;
    // The town lies inside the frame: rows 3 to 17, columns 2 to 78. A
    // street is a column holding street cells; from its first to its last
    // they run unbroken.
    for (int column = 2; column <= 78; ++column) {
      std::vector<int> rows;
      for (int row = 3; row <= 17; ++row) {
        if (IsVerticalStreet(map.At(row, column).character)) rows.push_back(row);
      }
      if (rows.size() < 3) continue;
      for (int row = rows.front(); row <= rows.back(); ++row) {
        EXPECT_TRUE(IsVerticalStreet(map.At(row, column).character))
            << entry.path().filename() << " row " << row << " column " << column << ":\n"
            << map.RowText(row);
      }
    }
  }
  EXPECT_EQ(maps, 13);
}

}  // namespace
