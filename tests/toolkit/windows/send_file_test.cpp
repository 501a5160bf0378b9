// Screen-file display: the bytes the caller gets, the page prompt and its
// keys, the pause and stop keys, the extension search, and the local screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/temp_directory.hpp"
#include "tests/toolkit/windows/windows_session.hpp"
#include "toolkit/control/limits.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/windows/send_file.hpp"

namespace {

using test_support::CurrentDirectoryScope;
using test_support::Mode;
using test_support::RunUntilExit;
using test_support::TempDirectory;
using test_support::WindowsSession;
using test_support::WriteFile;

// "line 1\r\n" ... for the given line numbers.
std::string Lines(int first, int last) {
  std::string text;
  // Both numbers are included, so Lines(1, 20) is twenty lines.
  for (int number = first; number <= last; ++number) text += "line " + std::to_string(number) + "\r\n";
  return text;
}

std::string Erase() {
  std::string erase;
  // One step for each of the 17 characters of "Continue? [Y/n/=]": back, overwrite with a blank,
  // and back again.
  for (int i = 0; i < 17; ++i) erase += "\b \b";
  return erase;
}

// The prompt as it goes out after DoorSetAttribute(7): colour 15, the text,
// colour 7 again, and (after the key) its erasure.
const std::string kPrompt = "\x1b[1mContinue? [Y/n/=]\x1b[0;37;40m" + Erase();

class SendFileTest : public WindowsSession {
 protected:
  void SetUp() override {
    WindowsSession::SetUp();
    Begin(Mode::kAnsi);
  }
  // A fresh session in the mode with the colour 7 already sent.
  void Begin(Mode mode) {
    StartSession(mode);
    DoorSetAttribute(7);
    TakeSent();
  }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(directory / name, bytes); }

  // Must be declared before the scope below, which takes its path. Members are destroyed in
  // reverse order, so the directory also outlives that scope.
  TempDirectory directory;
  CurrentDirectoryScope inside{directory.path()};
};

TEST_F(SendFileTest, ScreenfulGoesOutWithoutPrompt) {
  // Twenty lines are the most that go out before the first prompt, so this file just fits.
  Write("twenty.ans", Lines(1, 20));
  EXPECT_EQ(DoorSendFile("twenty.ans"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 20));
}

TEST_F(SendFileTest, TwentyFirstLineWaitsForThePrompt) {
  Write("long.ans", Lines(1, 45));
  TypeKeys("YY");
  EXPECT_EQ(DoorSendFile("long.ans"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 20) + kPrompt + Lines(21, 41) + kPrompt + Lines(42, 45));
}

// goes_on tells whether the rest of the file follows once the key is read.
struct PromptKeyCase {
  const char* name;
  std::string keys;
  bool goes_on;
};

TEST_F(SendFileTest, PromptKeysGoOnOrStop) {
  const PromptKeyCase cases[] = {
      {"Y", "Y", true},
      {"y", "y", true},
      {"Enter", "\r", true},
      {"space", " ", true},
      {"N", "N", false},
      {"n", "n", false},
      {"S", "S", false},
      {"s", "s", false},
      {"Ctrl-C", "\x03", false},
      {"Ctrl-K", "\x0b", false},
      {"Ctrl-X", "\x18", false},
      {"other keys, then Y",
       "xq\x1b"
       "Y",
       true},
  };
  for (const PromptKeyCase& key : cases) {
    Begin(Mode::kAnsi);
    Write("page.ans", Lines(1, 25));
    // The keys arrive only once the prompt waits: the first screenful's kernel runs read nothing.
    TypeKeys(std::string(21, '\0') + key.keys);
    EXPECT_EQ(DoorSendFile("page.ans"), 1) << key.name;
    // The prompt is erased in both cases, so a stop leaves no text behind on the caller's screen.
    std::string expected = Lines(1, 20) + kPrompt + (key.goes_on ? Lines(21, 25) : "");
    EXPECT_EQ(TakeSent(), expected) << key.name;
    // A stop also discards output once, while going on must not. The last row expects 0 after
    // several stops, so the count starts anew with each session.
    EXPECT_EQ(line->discards, key.goes_on ? 0 : 1) << key.name;
  }
}

TEST_F(SendFileTest, EqualsSignEndsPausingForTheFile) {
  Write("long.ans", Lines(1, 300));
  // A single key is enough: a second prompt in the remaining 280 lines would find no answer.
  TypeKeys("=");
  EXPECT_EQ(DoorSendFile("long.ans"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 20) + kPrompt + Lines(21, 300));
}

// The whole lines of the text that make up its first chunks: up to the
// line that brings the chunks' bytes to count chunk sizes.
std::string FirstChunks(const std::string& text, size_t count) {
  // The text must end with a line end. Without one, find returns npos, npos + 1 is 0, and the
  // search would start over from the front.
  size_t end = 0;
  for (size_t chunk = 0; chunk < count; ++chunk) {
    // Sizes are measured from here. A chunk takes whole lines, so it may run past the chunk size
    // by part of its last line.
    const size_t chunk_start = end;
    while (end < text.size() && end - chunk_start < toolkit::kScreenFileChunkSize) end = text.find('\n', end) + 1;
  }
  return text.substr(0, end);
}

// The lines of the first chunk of Lines(1, 3000).
size_t LinesInFirstChunk() {
  const std::string first = FirstChunks(Lines(1, 3000), 1);
  return static_cast<size_t>(std::count(first.begin(), first.end(), '\n'));
}

TEST_F(SendFileTest, StopKeyWhileScrollingEndsAtTheNextLine) {
  for (const char* stop : {"s", "S", "\x03", "\x0b", "\x18"}) {
    Begin(Mode::kAnsi);
    DoorControl.PagePausing = false;
    Write("long.ans", Lines(1, 3000));
    // The keys are read once before every line (a NUL brings none): the stop
    // key comes five lines after the first chunk went out, and those five
    // lines, not yet handed to the line, are dropped with what it holds.
    TypeKeys(std::string(LinesInFirstChunk() + 5, '\0') + stop);
    EXPECT_EQ(DoorSendFile("long.ans"), 1);
    EXPECT_EQ(TakeSent(), FirstChunks(Lines(1, 3000), 1)) << int(stop[0]);
    EXPECT_EQ(line->discards, 1);
    EXPECT_EQ(DoorGetKey(false), stop[0]) << "the key stays in the input queue";
  }
}

TEST_F(SendFileTest, PauseKeyHoldsAtOnceUntilTheNextKey) {
  DoorControl.PagePausing = false;
  Write("long.ans", Lines(1, 1000));
  // A key typed before the pause key goes with it; the next one ends the pause.
  TypeKeys(std::string(10, '\0') + "apx");
  EXPECT_EQ(DoorSendFile("long.ans"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 1000));
  EXPECT_EQ(DoorGetKey(false), 0) << "the pause key, the key before it and the key that ended it are all taken";

  // Nothing reaches the line during the pause, not even the lines queued
  // before it; with no key after it the display waits on until the caller
  // is gone.
  for (const size_t lines_before : {size_t{0}, size_t{10}}) {
    Begin(Mode::kAnsi);
    DoorControl.PagePausing = false;
    TypeKeys(std::string(lines_before, '\0') + "P");
    EXPECT_EQ(RunUntilExit([] { (void)DoorSendFile("long.ans"); }), 1);
    EXPECT_EQ(line->sent, "") << lines_before;
  }
}

TEST_F(SendFileTest, LongLineIsSentInPiecesAndCountedOnce) {
  const std::string long_line = std::string(600, 'x') + "\r\n";
  // The long line and the 19 after it make 20 lines, so no prompt appears. Counting its three
  // pieces separately would give 22 and bring one up.
  Write("wide.ans", long_line + Lines(2, 20));
  EXPECT_EQ(DoorSendFile("wide.ans"), 1);
  EXPECT_EQ(TakeSent(), long_line + Lines(2, 20));

  std::FILE* file = std::fopen("wide.ans", "rb");
  ASSERT_NE(file, nullptr);
  char buffer[toolkit::kScreenFileReadSize];
  // The line of 602 bytes comes in pieces of 255, 255 and 92, the last holding the remaining 90 x
  // and the line end.
  EXPECT_EQ(toolkit::ReadScreenLine(file, buffer), 255u);
  EXPECT_EQ(toolkit::ReadScreenLine(file, buffer), 255u);
  EXPECT_EQ(toolkit::ReadScreenLine(file, buffer), 92u);
  EXPECT_EQ(std::string(buffer, 2), "xx");
  EXPECT_EQ(toolkit::ReadScreenLine(file, buffer), 8u);
  std::fclose(file);
}

TEST_F(SendFileTest, BytesGoOutUnchanged) {
  static const char kBytes[] = "\x1b[1;31mRed\x00\xDB\x16\x01\x1e\r\nlast line without end";
  // The size is taken from the array because the text contains a NUL. The 1 leaves out the
  // literal's own terminator.
  const std::string bytes(kBytes, sizeof kBytes - 1);
  Write("codes.ans", bytes);
  EXPECT_EQ(DoorSendFile("codes.ans"), 1);
  EXPECT_EQ(TakeSent(), bytes);
}

// A SAUCE record of 128 bytes naming the given number of comment lines.
std::string SauceRecord(unsigned char comment_lines) {
  std::string record = "SAUCE00" + std::string("Title");
  // Pads the record to its fixed size, which also makes offset 104 valid for the write below.
  record.resize(128, ' ');
  // The count of comment lines is a single unsigned byte, so 255 is the largest.
  record[104] = static_cast<char>(comment_lines);
  return record;
}

// Holds the bytes on disk and the part of them the caller should receive.
struct SauceCase {
  const char* name;
  std::string file;
  std::string sent;
};

TEST_F(SendFileTest, SauceRecordAndItsCommentsAreLeftOut) {
  const std::string picture = "\x1b[1;31m\xDB\xDB\r\nad\r\n";
  // A comment line has 64 characters, so these 128 are the two lines that the matching record
  // names.
  const std::string comments = "COMNT" + std::string(128, 'c');
  // An AVATAR repeat of 26 spaces: ^Y, the character, the count 26.
  const std::string avatar_repeat = std::string("\x19 \x1a", 3) + "end\r\n";
  // What is cut depends on a record in the last 128 bytes, not on Ctrl-Z, so a Ctrl-Z without a
  // record is sent like any other byte. When the record names comments but no block is there, only
  // the record and its Ctrl-Z are left out.
  const SauceCase cases[] = {
      {"record", picture + "\x1a" + SauceRecord(0), picture},
      {"record and comment block", picture + "\x1a" + comments + SauceRecord(2), picture},
      {"record without its Ctrl-Z", picture + SauceRecord(0), picture},
      {"comment count with no block", picture + "\x1a" + SauceRecord(3), picture},
      {"only the record", "\x1a" + SauceRecord(0), ""},
      {"Ctrl-Z and no record", picture + "\x1a" + "after\r\n", picture + "\x1a" + "after\r\n"},
      {"an AVATAR count of 26 and no record", avatar_repeat, avatar_repeat},
      {"a record not at the end", picture + "\x1a" + SauceRecord(0) + "x", picture + "\x1a" + SauceRecord(0) + "x"},
      {"neither", picture, picture},
      {"short file naming SAUCE00", "SAUCE00", "SAUCE00"},
  };
  for (const SauceCase& c : cases) {
    Write("sauce.ans", c.file);
    EXPECT_EQ(DoorSendFile("sauce.ans"), 1) << c.name;
    EXPECT_EQ(TakeSent(), c.sent) << c.name;
  }
}

// A picture of exactly the given size: lines of 78 bytes and their line ends.
std::string PictureOfSize(uint64_t size) {
  std::string picture;
  while (picture.size() + 80 <= size) picture += std::string(78, 'x') + "\r\n";
  // Fills the last 0 to 79 bytes without a line end. A size of 165 gives two lines of 80 and five
  // y.
  picture += std::string(size - picture.size(), 'y');
  return picture;
}

TEST_F(SendFileTest, AScreenFileAboveTheBoundIsRefusedWholeAndOneAtItIsSent) {
  const std::string at_bound = PictureOfSize(toolkit::kMaxScreenFileBytes);
  const std::string over_bound = PictureOfSize(toolkit::kMaxScreenFileBytes + 1);
  // Pairs a file with the result and the bytes expected: a file over the bound sends nothing at
  // all, not a shortened picture.
  struct BoundCase {
    const char* name;
    std::string file;
    int result;
    std::string sent;
  };
  const BoundCase cases[] = {
      {"one byte under", at_bound.substr(1), 1, at_bound.substr(1)},
      {"at the bound", at_bound, 1, at_bound},
      {"one byte over", over_bound, 0, ""},
      // The SAUCE record is not sent and not counted.
      {"at the bound with a record", at_bound + "\x1a" + SauceRecord(0), 1, at_bound},
      {"over the bound with a record", over_bound + "\x1a" + SauceRecord(0), 0, ""},
  };
  for (const BoundCase& c : cases) {
    Begin(Mode::kAnsi);
    DoorControl.PagePausing = false;
    Write("big.ans", c.file);
    // Cleared for each row, since the refusal in an earlier row leaves its error behind.
    LastError = 0;
    EXPECT_EQ(DoorSendFile("big.ans"), c.result) << c.name;
    EXPECT_EQ(LastError, c.result == 1 ? 0 : kErrorFileNotFound) << c.name;
    const std::string sent = TakeSent();
    EXPECT_EQ(sent.size(), c.sent.size()) << c.name;
    // Compared as a plain truth value, so a failure does not print two texts of the full bound
    // size.
    EXPECT_TRUE(sent == c.sent) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(Screen().RowText(1), std::string(80, ' ')) << c.name << ": nothing drawn";
    }
  }
}

TEST(ScreenFilePictureSize, CommentBlockOfManyLinesAndAPictureLongerThanTheTail) {
  // The largest block a one-byte count can name: 5 + 64 * 255 = 16325 bytes.
  const std::string block = "COMNT" + std::string(64 * 255, 'c');
  const std::string tail = "\x1a" + block + SauceRecord(255);
  // Ctrl-Z, the block and the record make 1 + 16325 + 128 = 16454 bytes, so a tail of this size
  // holds everything that may have to be cut.
  EXPECT_EQ(tail.size(), toolkit::kSauceTailSize);
  // The second argument is the size of the whole file, of which only the tail is passed in.
  EXPECT_EQ(toolkit::ScreenFilePictureSize(tail, 100000), 100000 - tail.size());
  // No Ctrl-Z and no comments, so only the record goes: 500 - 128 = 372.
  EXPECT_EQ(toolkit::ScreenFilePictureSize(SauceRecord(0), 500), 372u);
  EXPECT_EQ(toolkit::ScreenFilePictureSize("", 0), 0u);
}

TEST_F(SendFileTest, LocalScreenAndColourFollowTheFile) {
  // Bright red is 8 + 4 = 0x0C. The second line adds a blue background, 0x10, and keeps the bright
  // red, which gives 0x1C.
  Write("colour.ans", "\x1b[1;31mRed\r\n\x1b[44mBlue");
  EXPECT_EQ(DoorSendFile("colour.ans"), 1);
  EXPECT_EQ(Screen().RowText(1).substr(0, 3), "Red");
  EXPECT_EQ(Screen().At(1, 1).attribute, 0x0C);
  EXPECT_EQ(Screen().At(2, 4).attribute, 0x1C);
  EXPECT_EQ(CurrentAttribute, 0x1C);
  TakeSent();
  // Sending nothing shows that the codes inside the file also updated the colour the toolkit
  // believes the caller has.
  DoorSetAttribute(0x1C);
  EXPECT_EQ(TakeSent(), "") << "the next change is measured against the file's colour";
}

TEST_F(SendFileTest, MissingFileEmptyFileAndNullPath) {
  EXPECT_EQ(DoorSendFile("missing.ans"), 0);
  EXPECT_EQ(LastError, kErrorFileNotFound);
  LastError = 0;
  EXPECT_EQ(DoorSendFile(nullptr), 0);
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  LastError = 0;
  // An empty file counts as shown: the result is 1 and no error is set.
  Write("empty.ans", "");
  EXPECT_EQ(DoorSendFile("empty.ans"), 1);
  EXPECT_EQ(LastError, 0);
  std::filesystem::create_directory(directory / "folder.ans");
  EXPECT_EQ(DoorSendFile("folder.ans"), 0) << "a directory is not a screen file";
  EXPECT_EQ(LastError, kErrorFileNotFound);
  // Covers all the calls above, none of which may have sent a byte.
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(SendFileTest, AFifoIsNoScreenFileAndNeverBlocksTheOpen) {
  // Opening a FIFO for reading normally waits until some process opens it for writing, and here
  // none does.
  ASSERT_EQ(mkfifo((directory / "restad.ans").c_str(), 0600), 0);
  // Atomic because the display thread sets it while this thread polls it. The plain result is read
  // only after the join.
  std::atomic<bool> returned{false};
  int result = -1;
  std::thread display([&] {
    result = DoorSendFile("restad.ans");
    returned = true;
  });
  // A loose bound: an open that does not block returns at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!returned && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Taken before the rescue below, which may let a blocked open finish and set the flag late.
  const bool returned_by_itself = returned;
  if (!returned_by_itself) {
    // Lets an open that waits for a writer go on, so the test can end.
    int writer = open((directory / "restad.ans").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening the write end without blocking fails when no reader is there, so there may be
    // nothing to close.
    if (writer >= 0) close(writer);
  }
  // Joining comes before the checks, because the thread writes result and uses the toolkit's
  // shared state until it ends.
  display.join();
  EXPECT_TRUE(returned_by_itself) << "the display waited in open for a writer of the FIFO";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LastError, kErrorFileNotFound);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(SendFileTest, LinksAreFollowedOnlyWhenTheRuleAllowsThem) {
  Write("secret.txt", "the password file\r\n");
  // The relative target is resolved from the link's own directory, so it names the file written
  // above.
  ASSERT_EQ(symlink("secret.txt", (directory / "restad.ans").c_str()), 0);
  ASSERT_EQ(symlink("missing.txt", (directory / "dangling.ans").c_str()), 0);
  // The refused link is reported like a missing file, with result 0 and the same error.
  EXPECT_EQ(DoorSendFile("restad.ans", platform::Links::kRefuse), 0);
  EXPECT_EQ(LastError, kErrorFileNotFound);
  EXPECT_EQ(DoorSendFile("dangling.ans", platform::Links::kRefuse), 0);
  EXPECT_EQ(TakeSent(), "");
  // The sysop's own screens may be links.
  EXPECT_EQ(DoorSendFile("restad.ans"), 1);
  EXPECT_EQ(TakeSent(), "the password file\r\n");
}

TEST_F(SendFileTest, DosPathIsFoundWithoutRegardToCase) {
  std::filesystem::create_directories(directory / "temp/1");
  Write("temp/1/restad.ans", "advert\r\n");
  // The backslashes, the leading dot and the upper case must all be mapped onto the lower-case
  // directories created above.
  EXPECT_EQ(DoorSendFile(".\\TEMP\\1\\RESTAD.ANS"), 1);
  EXPECT_EQ(TakeSent(), "advert\r\n");
}

// rip is separate from mode because a RIP caller is an ANSI session with RipMode switched on.
struct SearchCase {
  const char* name;
  Mode mode;
  bool rip;
  const char* files;  // extensions present, lower case
  const char* shown;
};

TEST_F(SendFileTest, NameWithoutExtensionIsSearchedInTheCallersMode) {
  // With all four files present each caller gets its own kind. An AVATAR caller falls back to
  // .ans, while an ANSI caller passes over .avt and takes .asc.
  const SearchCase cases[] = {
      {"RIP caller", Mode::kAnsi, true, "rip avt ans asc", "rip"},
      {"AVATAR caller", Mode::kAvatar, false, "rip avt ans asc", "avt"},
      {"ANSI caller", Mode::kAnsi, false, "rip avt ans asc", "ans"},
      {"plain caller", Mode::kPlain, false, "rip avt ans asc", "asc"},
      {"AVATAR caller without .AVT", Mode::kAvatar, false, "ans asc", "ans"},
      {"ANSI caller without .ANS", Mode::kAnsi, false, "avt asc", "asc"},
  };
  for (const SearchCase& search : cases) {
    // A new directory for each row, so files of an earlier row cannot be found in the search.
    TempDirectory files;
    CurrentDirectoryScope in_files(files.path());
    Begin(search.mode);
    DoorControl.RipMode = search.rip;
    for (const char* extension : {"rip", "avt", "ans", "asc"}) {
      if (std::string(search.files).find(extension) != std::string::npos) {
        // The content is the extension itself, so the bytes sent tell which file was chosen.
        WriteFile(files / (std::string("screen.") + extension), extension);
      }
    }
    EXPECT_EQ(DoorSendFile("SCREEN"), 1) << search.name;
    EXPECT_EQ(TakeSent(), search.shown) << search.name;
  }
  // The row directories are gone by now, and no file of this name exists in the fixture's
  // directory.
  EXPECT_EQ(DoorSendFile("nothing"), 0);
  EXPECT_EQ(LastError, kErrorFileNotFound);
}

TEST_F(SendFileTest, RipFileAndPausingOffShowNoPrompt) {
  Write("title.rip", Lines(1, 40));
  EXPECT_EQ(DoorSendFile("TITLE.RIP"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 40));

  Write("long.ans", Lines(1, 40));
  DoorControl.PagePausing = false;
  EXPECT_EQ(DoorSendFile("long.ans"), 1);
  EXPECT_EQ(TakeSent(), Lines(1, 40));
}

TEST_F(SendFileTest, LocalModePromptsOnTheConsole) {
  Begin(Mode::kLocal);
  Write("long.ans", Lines(1, 30));
  TypeKeys("n");
  EXPECT_EQ(DoorSendFile("long.ans"), 1);
  // Row 20 still holds its line, so the prompt stood on row 21 and did not scroll the page.
  EXPECT_EQ(Screen().RowText(20).substr(0, 7), "line 20");
  EXPECT_EQ(Screen().RowText(21), std::string(80, ' ')) << "the prompt is erased, line 21 never shown";
}

}  // namespace
