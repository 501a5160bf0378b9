// The line tables of the text drop files: each in line order with every
// line named once, within the lines a file is kept with; the typed setters
// cut a text to the line's capacity.
#include "toolkit/drop_files/drop_line_table.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/drop_files/drop_file.hpp"

namespace {

using toolkit::LineTable;
using toolkit::TextCase;

// The list is kept by hand: a new table is tested once it is added here.
constexpr LineTable kTables[] = {
    LineTable::kDorinfo,      LineTable::kChainTxt,    LineTable::kSfDoorsDat, LineTable::kDoorSys,
    LineTable::kDoorSysShort, LineTable::kCallInfoBbs, LineTable::kTriBbsSys,  LineTable::kDoor32Sys,
};

TEST(DropLineTableTest, EveryTableNamesItsLinesOnceInOrder) {
  for (const LineTable table : kTables) {
    // Lines count from 1. Starting at 0 and asking for a strictly greater number each time checks
    // order and duplicates together, and a table without rules leaves 0 behind, which fails after
    // the loop.
    int previous = 0;
    for (const toolkit::LineRule& rule : toolkit::LineRules(table)) {
      EXPECT_GT(rule.line, previous) << "table " << static_cast<int>(table);
      EXPECT_LE(rule.line, toolkit::kDropLineLimit);
      EXPECT_TRUE(rule.read != nullptr || rule.write != nullptr);
      previous = rule.line;
    }
    EXPECT_GT(previous, 0);
  }
}

TEST(DropLineTableTest, TextSettersCutToTheLineCapacityInTheirCase) {
  // DoorControl is global, so the whole record is copied and put back for the tests that follow.
  const DoorControlRecord saved = DoorControl;
  // Four characters of "JOHN SMITH" in name case are "John".
  toolkit::SetText<&DoorControlRecord::CallSign, 4, TextCase::kName>("JOHN SMITH");
  EXPECT_STREQ(DoorControl.CallSign, "John");
  toolkit::SetText<&DoorControlRecord::UserComment>(std::string(200, 'x').c_str());
  // One byte of the field stays free for the closing NUL.
  EXPECT_EQ(std::strlen(DoorControl.UserComment), sizeof DoorControl.UserComment - 1);
  DoorControl = saved;
}

TEST(DropLineTableTest, FlagWordsReadAndWriteAlike) {
  using toolkit::FlagWords;
  for (const FlagWords words : {FlagWords::kTrueFalse, FlagWords::kYesNo, FlagWords::kOneZero}) {
    for (const bool flag : {false, true}) {
      // Whatever FlagText writes for a flag, FlagOn must read back as the same flag, or a file
      // written by the door would change its meaning when read again.
      EXPECT_EQ(toolkit::FlagOn(words, toolkit::FlagText(words, flag).c_str()), flag);
    }
  }
  EXPECT_TRUE(toolkit::FlagOn(FlagWords::kTrueFalse, "true"));
  EXPECT_TRUE(toolkit::FlagOn(FlagWords::kYesNo, "yes"));
  EXPECT_FALSE(toolkit::FlagOn(FlagWords::kOneZero, "KB"));
}

TEST(DropLineTableTest, LineEndsKeepTheirBytes) {
  using toolkit::LineEnd;
  EXPECT_STREQ(toolkit::LineEndBytes(LineEnd::kCrLf), "\r\n");
  EXPECT_STREQ(toolkit::LineEndBytes(LineEnd::kLfCr), "\n\r");
  EXPECT_STREQ(toolkit::LineEndBytes(LineEnd::kLf), "\n");
  EXPECT_STREQ(toolkit::LineEndBytes(LineEnd::kCr), "\r");
  EXPECT_STREQ(toolkit::LineEndBytes(LineEnd::kNone), "");
}

}  // namespace
