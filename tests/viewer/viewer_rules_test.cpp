// The offline viewer's pure parts: the packet read in memory, the keys, the locale's
// choice of encoding, the bytes a page sends to a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tools/zip_writer.hpp"
#include "viewer/packet_archive.hpp"
#include "viewer/packet_contents.hpp"
#include "viewer/terminal_render.hpp"
#include "viewer/viewer_pages.hpp"

namespace {

using viewer::PacketProblem;

TEST(ViewerRules, MemberSlotsMatchNamesInAnyCase) {
  EXPECT_EQ(viewer::MemberSlot("temp.dat"), 0);
  EXPECT_EQ(viewer::MemberSlot("RESTAD.ANS"), 1);
  EXPECT_EQ(viewer::MemberSlot("Menu2.Ans"), 3);
  EXPECT_EQ(viewer::MemberSlot("host.ans"), 5);
  EXPECT_EQ(viewer::MemberSlot("sub/host.ans"), -1);
  EXPECT_EQ(viewer::MemberSlot("host.ansi"), -1);
}

TEST(ViewerRules, EachProblemHasItsExitCode) {
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNone), 0);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNotAZip), 4);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kDamaged), 5);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kMemberTooLarge), 6);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kUnsafeName), 7);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kPacketTooLarge), 8);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kReservedName), 9);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNotPlainFile), 10);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kTooManyMembers), 11);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kTooMuchToUnpack), 12);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kSharedData), 13);
}

TEST(ViewerRules, AnArchiveIsCheckedMemberByMemberInMemory) {
  viewer::PacketContents contents;
  std::string member;
  const std::string good =
      *tools::BuildZip({{"temp.dat", std::string(136, 'x'), 0}, {"MAP.ANS", "map", 0}, {"notes.txt", "n", 0}}, 0);
  EXPECT_EQ(viewer::ReadPacketArchive(good, contents, member), PacketProblem::kNone);
  EXPECT_EQ(contents.summary, std::string(136, 'x'));
  EXPECT_EQ(contents.screens[3], "map");
  EXPECT_FALSE(contents.screens[0].has_value());
  // A bad member after good ones still refuses the packet, and names the member.
  const std::string bad = *tools::BuildZip({{"restad.ans", "ad", 0}, {"../evil", "x", 0}}, 0);
  EXPECT_EQ(viewer::ReadPacketArchive(bad, contents, member), PacketProblem::kUnsafeName);
  EXPECT_EQ(member, "../evil");
  // Cut short: the directory at the archive's end is missing.
  EXPECT_EQ(viewer::ReadPacketArchive(good.substr(0, good.size() / 2), contents, member), PacketProblem::kNotAZip);
}

TEST(ViewerKeys, DigitsEnterSpaceAndQ) {
  EXPECT_EQ(viewer::NextPage(0, '3'), 3);
  EXPECT_EQ(viewer::NextPage(4, '0'), 0);
  EXPECT_EQ(viewer::NextPage(0, '\r'), 1);
  EXPECT_EQ(viewer::NextPage(2, ' '), 3);
  EXPECT_EQ(viewer::NextPage(5, '\n'), viewer::kQuit);
  EXPECT_EQ(viewer::NextPage(3, 'q'), viewer::kQuit);
  EXPECT_EQ(viewer::NextPage(3, 'Q'), viewer::kQuit);
  EXPECT_EQ(viewer::NextPage(3, 3), viewer::kQuit);  // Ctrl-C
  EXPECT_EQ(viewer::NextPage(3, '6'), 3);
  EXPECT_EQ(viewer::NextPage(3, 0x1B), 3);  // Esc, as arrow keys begin
}

TEST(ViewerTerminal, TheFirstSetLocaleVariableChoosesTheEncoding) {
  using viewer::TerminalEncoding;
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "en_US.UTF-8"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "C.utf8"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale("C", nullptr, "en_US.UTF-8"), TerminalEncoding::kCp437);
  EXPECT_EQ(viewer::EncodingForLocale("", "de_DE.UTF-8", "C"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, nullptr), TerminalEncoding::kCp437);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "en_US.ISO-8859-1"), TerminalEncoding::kCp437);
}

TEST(ViewerTerminal, ControlGlyphsGoOutAsTheBbsTerminalShowsThemOrBlank) {
  toolkit::ScreenModel screen;
  const uint8_t bytes[] = {0x03, 0x1B, 0x0E, 0x16, 0x7F, 0xDB};
  for (int i = 0; i < 6; ++i) screen.SetCell(1, i + 1, toolkit::Cell{bytes[i], 7});
  const std::string cp437 = viewer::RenderScreen(screen, viewer::TerminalEncoding::kCp437);
  // Row 1: the heart and the block as they are; escape, shift out, the AVATAR lead-in and DEL as blanks.
  EXPECT_NE(cp437.find("\x1b[1;1H\x03    \xDB"), std::string::npos);
  const std::string utf8 = viewer::RenderScreen(screen, viewer::TerminalEncoding::kUtf8);
  // In UTF-8 every cell shows its glyph: heart, left arrow, notes, bar, house, block.
  const std::string glyphs = "\xE2\x99\xA5\xE2\x86\x90\xE2\x99\xAB\xE2\x96\xAC\xE2\x8C\x82\xE2\x96\x88";
  EXPECT_NE(utf8.find("\x1b[1;1H" + glyphs), std::string::npos);
}

}  // namespace
