// The caller's terminal profile: the translations between code page 437 and
// UTF-8 (whole and split anywhere), the probe's answer, the setting's names,
// and the UTF-8 line around a line of its own.
#include "toolkit/line/caller_terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/line/caller_terminal_line.hpp"

namespace {

using toolkit::CallerTerminal;

// The translation of the bytes by a fresh Translator, given whole and in
// two pieces cut at every byte; each must give the same bytes.
template <typename Translator>
std::string Translated(const std::string& bytes) {
  // Translate takes unsigned bytes. The pointer reads straight from the argument's own storage, so
  // NULs inside the string are passed on too.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string whole;
  Translator().Translate(data, bytes.size(), whole);
  // Both pieces hold at least one byte: three bytes are cut after the first and after the second.
  // An input of one byte or none is compared only as a whole.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // A new Translator for each cut, since half a sequence or half a character held from one cut
    // would spoil the next. The two calls share one state and one string, so the result matches
    // only if the second call carries on where the first stopped and adds to what is there.
    Translator translator;
    std::string split;
    translator.Translate(data, cut, split);
    translator.Translate(data + cut, bytes.size() - cut, split);
    EXPECT_EQ(split, whole) << "cut at " << cut;
  }
  return whole;
}

// A CallerOutput made without arguments translates to UTF-8; the other target has to be asked for.
std::string ToUtf8(const std::string& bytes) { return Translated<toolkit::CallerOutput>(bytes); }

// The output of a code page 437 terminal that takes a form feed as a line feed.
struct AnsiClearOutput : toolkit::CallerOutput {
  // Translated() makes its translator without arguments, so the choice of characters has to be
  // fixed in a type of its own.
  AnsiClearOutput() : CallerOutput(Characters::kCp437) {}
};
std::string WithAnsiClear(const std::string& bytes) { return Translated<AnsiClearOutput>(bytes); }
std::string ToCp437(const std::string& bytes) { return Translated<toolkit::Utf8ToCp437Input>(bytes); }

struct TranslationCase {
  const char* name;
  std::string from;
  std::string to;
};

TEST(CallerOutput, PrintedBytesBecomeTheirCharactersAndCodesStayAsTheyAre) {
  // Some literals are broken in two because a hex escape takes every hex digit after it: "\x1b7A"
  // would be one escape, not Esc, 7 and A. The row with a NUL gives its length, 6, as a plain
  // literal would end there. In the cut-off row "\x1b[1" has already gone out when \x10 arrives;
  // \x10 then becomes its glyph and the x after it is plain text again.
  const TranslationCase cases[] = {
      {"ASCII", "Hello, 1 2 3 ~", "Hello, 1 2 3 ~"},
      {"box and block characters", "\xc9\xcd\xbb\xb3\xdb\xb0", "\u2554\u2550\u2557\u2502\u2588\u2591"},
      {"letters above 127", "\x82\x9c\xe1", "\u00e9\u00a3\u00df"},
      {"acted-on controls", std::string("\r\n\a\b\t\0", 6), std::string("\r\n\a\b\t\0", 6)},
      {"printed controls as glyphs", "\x01\x03\x10\x1a\x7f", "\u263a\u2665\u25ba\u2192\u2302"},
      {"a colour and a cursor move untouched", "\x1b[1;31m\x1b[12;40H\xdb", "\x1b[1;31m\x1b[12;40H\u2588"},
      {"a private sequence untouched", "\x1b[?25l\x1b[=7h", "\x1b[?25l\x1b[=7h"},
      {"a two-byte escape untouched",
       "\x1b"
       "7A\x1b"
       "8",
       "\x1b"
       "7A\x1b"
       "8"},
      {"letters after a sequence's final", "\x1b[0mABC\xc4", "\x1b[0mABC\u2500"},
      {"a control byte cuts a sequence off",
       "\x1b[1\x10"
       "x",
       "\x1b[1\u25bax"},
      {"form feed: the xterm clear in grey on black", "\x1b[44m\fX", "\x1b[44m\x1b[0;37;40m\x1b[2J\x1b[HX"},
  };
  for (const TranslationCase& c : cases) EXPECT_EQ(ToUtf8(c.from), c.to) << c.name;
}

TEST(CallerOutput, ForACodePage437TerminalOnlyTheFormFeedBecomesTheAnsiClear) {
  // The length 9 keeps the bytes after the NUL in the row. The clear sets grey on black before it
  // erases, because many terminals fill erased cells with the current background; the blue set by
  // 44 would otherwise cover the screen. In the last row the form feed is replaced although it
  // falls inside an unfinished sequence.
  const TranslationCase cases[] = {
      {"every other byte as it is", std::string("\xc9\xcd\x01\x10\x7f\r\n\0\xff", 9),
       std::string("\xc9\xcd\x01\x10\x7f\r\n\0\xff", 9)},
      {"a form feed", "\x1b[1;44m\fX\f", "\x1b[1;44m\x1b[0;37;40m\x1b[2J\x1b[HX\x1b[0;37;40m\x1b[2J\x1b[H"},
      {"a form feed cutting a sequence off is one too", "\x1b[1\f", "\x1b[1\x1b[0;37;40m\x1b[2J\x1b[H"},
  };
  for (const TranslationCase& c : cases) EXPECT_EQ(WithAnsiClear(c.from), c.to) << c.name;
}

TEST(Utf8ToCp437Input, TypedCharactersComeBackAsCodePage437) {
  // The overlong row spells Q as e0 81 91, f0 80 81 91 and c1 91, the digit 1 as c0 b1, and Esc as
  // e0 80 9b. The next row holds U+D800, U+DFFF and U+110000. In the last, U+0800 and U+D7FF are
  // well formed but not in code page 437, so they vanish whole, and U+00A0 and U+25A0 give ff and
  // fe. In the malformed row the b after the lone lead byte c3 survives: a byte that breaks a
  // character off is read afresh.
  const TranslationCase cases[] = {
      {"ASCII and controls", "ab\r\x1b[A\x7f", "ab\r\x1b[A\x7f"},
      {"letters code page 437 holds", "\u00e9\u00fc\u00a3", "\x82\x81\x9c"},
      {"a box character", "\u2500", "\xc4"},
      {"characters it lacks are dropped", "a\u20acb\U0001F600c", "abc"},
      {"malformed bytes are dropped",
       "a\x80\xc3"
       "b\xff"
       "c",
       "abc"},
      {"overlong forms are dropped, not read as the letter or the Esc they spell",
       "a\xe0\x81\x91"
       "b\xf0\x80\x81\x91"
       "c\xe0\x80\x9b"
       "d\xc0\xb1\xc1\x91"
       "e",
       "abcde"},
      {"surrogates and characters past U+10FFFF are dropped",
       "a\xed\xa0\x80\xed\xbf\xbf"
       "b\xf4\x90\x80\x80"
       "c",
       "abc"},
      {"the shortest forms next to the edges are read whole", "\xe0\xa0\x80\xed\x9f\xbf\u00a0\u25a0", "\xff\xfe"},
  };
  for (const TranslationCase& c : cases) EXPECT_EQ(ToCp437(c.from), c.to) << c.name;
}

TEST(CursorReportColumns, TheColumnsOfCompleteReportsInOrder) {
  const struct {
    const char* bytes;
    std::vector<int> columns;
  } cases[] = {
      {"\x1b[1;2R", {2}},
      {"x\x1b[24;3R", {3}},
      {"\x1b[A\x1b[1;2R", {2}},  // after a cursor key
      {"\x1b[1;2", {}},          // not yet complete
      {"\x1b[2R", {}},
      {"", {}},
      {"\x1b[5;3R\x1b[6;1Rk\x1b[1;1R\x1b[1;9R", {3, 1, 1}},  // at most three
  };
  for (const auto& c : cases) {
    // The room for three matches the limit passed below. In the last row the columns are 3, 1, 1
    // and 9, and the 9 is left out.
    int columns[3] = {0, 0, 0};
    // The count says how many entries were filled; the rest keep their zeros and are not compared.
    // A report needs both row and column, so "\x1b[2R" counts for nothing.
    const int count = toolkit::CursorReportColumns(c.bytes, columns, 3);
    EXPECT_EQ(std::vector<int>(columns, columns + count), c.columns) << c.bytes;
  }
}

TEST(ParseCallerTerminal, TheThreeNamesInAnyCase) {
  const struct {
    const char* text;
    bool known;
    CallerTerminal terminal;
  } cases[] = {
      {"CP437", true, CallerTerminal::kCp437},   {"utf-8", true, CallerTerminal::kUtf8},
      {"UTF8", true, CallerTerminal::kUtf8},     {"Detect", true, CallerTerminal::kDetect},
      {"latin1", false, CallerTerminal::kCp437}, {"", false, CallerTerminal::kCp437},
  };
  for (const auto& c : cases) {
    // Set anew for each row, so a name parsed earlier cannot show through. The unknown names
    // expect this same value afterwards.
    CallerTerminal terminal = CallerTerminal::kCp437;
    EXPECT_EQ(toolkit::ParseCallerTerminal(c.text, &terminal), c.known) << c.text;
    EXPECT_EQ(terminal, c.terminal) << c.text;
  }
}

// A line that records what is written and hands out scripted reads.
class ScriptedLine final : public toolkit::Line {
 public:
  // The line only borrows the string, which must outlive it. CallerTerminalLine takes the line
  // over by unique_ptr, and the test can still see what was written through its own string.
  explicit ScriptedLine(std::vector<std::string> reads, std::string* sent) : reads_(std::move(reads)), sent_(sent) {}
  bool Write(const uint8_t* bytes, size_t length) override {
    sent_->append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  // A read larger than the capacity gives the rest at the next.
  int Read(uint8_t* buffer, size_t capacity, int) override {
    // Once the script is used up, each read gives 0, as if no key had come; the wait asked for is
    // ignored.
    if (next_ >= reads_.size()) return 0;
    std::string& read = reads_[next_];
    const size_t count = std::min(capacity, read.size());
    read.copy(reinterpret_cast<char*>(buffer), count);
    read.erase(0, count);
    // The script moves on only when an entry is used up. With a capacity of 64, an entry of 200
    // bytes takes four reads: 64, 64, 64 and 8.
    if (read.empty()) ++next_;
    return static_cast<int>(count);
  }
  // A number to recognise; no descriptor is opened for it.
  int ChildDescriptor() const override { return 42; }

 private:
  std::vector<std::string> reads_;
  size_t next_ = 0;
  std::string* sent_;
};

TEST(CallerTerminalLine, TranslatesBothWaysAndLeavesTheChildDescriptorAlone) {
  std::string sent;
  // The script cuts the two bytes of U+00E9 apart: c3 comes in the first read, a9 and x in the
  // second.
  toolkit::CallerTerminalLine line(std::make_unique<ScriptedLine>(std::vector<std::string>{"\xc3", "\xa9x"}, &sent),
                                   toolkit::CallerOutput::Characters::kUtf8);
  const std::string out = "\xda\xc4\xbf";
  EXPECT_TRUE(line.Write(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  EXPECT_EQ(sent, "\u250c\u2500\u2510");
  uint8_t buffer[8];
  // The c3 is kept back, and the result is 0, not the -1 that stands for a lost carrier. The next
  // read joins it with a9 into \x82 and adds the x, which makes two bytes.
  EXPECT_EQ(line.Read(buffer, sizeof buffer, 0), 0) << "half a character";
  ASSERT_EQ(line.Read(buffer, sizeof buffer, 0), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "\x82x");
  EXPECT_EQ(line.ChildDescriptor(), 42);
}

TEST(CallerTerminalLine, ForACodePage437TerminalOnlyTheClearChangesAndKeysPassAsTheyAre) {
  std::string sent;
  // The keys are the same three bytes as in the test above, but here they must not be joined: c3
  // and a9 are two characters of their own in code page 437.
  toolkit::CallerTerminalLine line(std::make_unique<ScriptedLine>(std::vector<std::string>{"\xc3\xa9x"}, &sent),
                                   toolkit::CallerOutput::Characters::kCp437);
  const std::string out = "\f\xda\xc4";
  EXPECT_TRUE(line.Write(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  EXPECT_EQ(sent, "\x1b[0;37;40m\x1b[2J\x1b[H\xda\xc4");
  uint8_t buffer[8];
  ASSERT_EQ(line.Read(buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "\xc3\xa9x");
}

TEST(ProbeTerminal, TheReportedColumnsTell) {
  // Each flag follows one report. A first column of 2 means UTF-8 and 3 means code page 437; a
  // second column of 1 means that a line feed also returns the carriage; a third column of 1 means
  // that a form feed homes the cursor. Without a third report form_feed_homes stays true, as it
  // does with no answer at all. In the last row the keys use up the whole bound, so the reports
  // behind them are not read.
  const struct {
    const char* name;
    std::vector<std::string> reads;
    bool answered, utf8, line_feed_returns, form_feed_homes;
  } cases[] = {
      {"a BBS terminal on a clean line", {"\x1b[5;3R\x1b[6;3R\x1b[1;1R"}, true, false, false, true},
      {"a UTF-8 xterm-class terminal", {"\x1b[5;2R\x1b[6;2R", "\x1b[7;3R"}, true, true, false, false},
      {"its reports in pieces", {"\x1b[", "5;", "2R\x1b[6", ";2R\x1b[7;3", "R"}, true, true, false, false},
      {"a UTF-8 terminal behind a host translating code page 437 and rewriting LF",
       {"\x1b[5;3R", "\x1b[6;1R", "\x1b[7;2R"},
       true,
       false,
       true,
       false},
      {"a BBS terminal behind a host rewriting LF", {"\x1b[5;3R\x1b[6;1R\x1b[1;1R"}, true, false, true, true},
      {"only the first report", {"\x1b[5;2R"}, true, true, false, true},
      {"no answer", {}, false, false, false, true},
      {"its reports after keys typed meanwhile",
       {std::string(200, 'a'), "\x1b[A\x1b[5;2R\x1b[6;2R\x1b[7;3R"},
       true,
       true,
       false,
       false},
      {"reports only after the answer's bound",
       {std::string(toolkit::kTerminalProbeAnswerLimit, 'a'), "\x1b[5;2R\x1b[6;2R\x1b[7;3R"},
       false,
       false,
       false,
       true},
  };
  for (const auto& c : cases) {
    std::string sent;
    ScriptedLine line(c.reads, &sent);
    const toolkit::ProbeAnswer answer = toolkit::ProbeTerminal(line, 50);
    EXPECT_EQ(answer.answered, c.answered) << c.name;
    EXPECT_EQ(answer.utf8, c.utf8) << c.name;
    EXPECT_EQ(answer.line_feed_returns, c.line_feed_returns) << c.name;
    EXPECT_EQ(answer.form_feed_homes, c.form_feed_homes) << c.name;
    // The probe and its erase go out in every row, also when nothing answers, so no probe text is
    // left on the screen.
    EXPECT_EQ(sent, std::string(toolkit::kTerminalProbe) + toolkit::kTerminalProbeErase) << c.name;
  }
}

// A caller who floods: every read takes all it may, and gives either the
// same bytes or (as a telnet filter taking out commands) none at all.
class FloodingLine final : public toolkit::Line {
 public:
  explicit FloodingLine(bool filtered) : filtered_(filtered) {}
  bool Write(const uint8_t*, size_t) override { return true; }
  int Read(uint8_t* buffer, size_t capacity, int) override {
    // Counts what was taken from the caller, not what is returned: the filtered line takes the
    // full capacity and still returns 0.
    taken += capacity;
    // An endless run of Esc never forms a report, so only the bound or the wait can end the probe.
    std::fill(buffer, buffer + capacity, '\x1b');
    return filtered_ ? 0 : static_cast<int>(capacity);
  }
  uint64_t BytesTaken() const override { return taken; }
  uint64_t taken = 0;

 private:
  bool filtered_;
};

TEST(ProbeTerminal, AFloodIsReadNoFurtherThanTheAnswersBound) {
  for (bool filtered : {false, true}) {
    // The filtered line shows why the bound must go by BytesTaken(): counted by what Read returns,
    // its total would stay at 0 however much was read.
    FloodingLine line(filtered);
    EXPECT_FALSE(toolkit::ProbeTerminal(line, 60000).answered) << filtered;
    // Every read takes its full capacity, so the two are equal only if the last read asks for no
    // more than what is left of the bound.
    EXPECT_EQ(line.taken, toolkit::kTerminalProbeAnswerLimit) << filtered;
  }
}

}  // namespace
