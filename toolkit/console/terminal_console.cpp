// The console on a terminal: keeps its own record of what the sysop's
// terminal shows and sends only the cells that changed, code page 437 turned
// into UTF-8. Keys are read raw and their bytes handed on.
#include "toolkit/console/terminal_console.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "toolkit/line/line_output.hpp"
#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/cp437.hpp"

namespace toolkit {
namespace {

// A render never waits for a sysop's terminal that does not take its bytes
// (a frozen session, Scroll Lock): the caller is never held by it. A render
// cut short is redrawn whole the next time.
constexpr int kConsoleStallMs = 0;
// Putting the terminal back at the way out may wait a little for it.
constexpr int kRestoreStallMs = 1000;

class TerminalConsole final : public Console {
 public:
  TerminalConsole(int input, int output, const termios& saved) : input_(input), output_(output), saved_(saved) {
    TakeTerminal();
  }
  ~TerminalConsole() override { Restore(); }

  int PollDescriptor() const override { return lost_ ? -1 : input_; }

  // A terminal at end of file or hung up (its master closed, without a
  // SIGHUP because it is not the door's controlling terminal) is lost.
  void ReadKeys(ConsoleBytes hand_on) override {
    if (lost_) return;
    pollfd descriptor{input_, POLLIN, 0};
    if (poll(&descriptor, 1, 0) <= 0) return;
    if (!(descriptor.revents & POLLIN)) {
      lost_ = (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      return;
    }
    uint8_t buffer[64];
    ssize_t count = ::read(input_, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) lost_ = true;
    if (count > 0) hand_on(buffer, static_cast<size_t>(count));
  }

  bool Lost() const override { return lost_; }

  void Render(const ScreenModel& screen) override {
    if (lost_) return;
    std::string out;
    for (int row = 1; row <= kScreenRows; ++row) {
      int next_column = 0;  // where the terminal's cursor stands after the last cell sent
      for (int column = 1; column <= kScreenColumns; ++column) {
        Cell cell = screen.At(row, column);
        Cell& shown = shown_[Index(row, column)];
        if (shown_valid_ && cell == shown) continue;
        if (column != next_column) out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
        if (cell.attribute != attribute_sent_) AppendAttribute(out, cell.attribute);
        char utf8[4];
        out.append(utf8, Cp437ToUtf8(cell.character == 0 ? ' ' : cell.character, utf8));
        shown = cell;
        next_column = column + 1;
      }
    }
    shown_valid_ = true;
    if (!out.empty() || screen.CursorRow() != cursor_row_ || screen.CursorColumn() != cursor_column_) {
      cursor_row_ = screen.CursorRow();
      cursor_column_ = screen.CursorColumn();
      out += "\x1b[" + std::to_string(cursor_row_) + ";" + std::to_string(cursor_column_) + "H";
      Send(out);
    }
  }

  void Restore() override {
    if (!taken_) return;
    Send("\x1b[0m\x1b[?1049l", kRestoreStallMs);
    tcsetattr(input_, TCSANOW, &saved_);
    taken_ = false;
  }

 private:
  static size_t Index(int row, int column) { return static_cast<size_t>((row - 1) * kScreenColumns + column - 1); }

  // Raw keys, the alternate screen, and a full redraw at the next Render.
  void TakeTerminal() {
    termios raw = saved_;
    cfmakeraw(&raw);
    tcsetattr(input_, TCSANOW, &raw);
    Send("\x1b[?1049h\x1b[0m\x1b[2J");
    taken_ = true;
    shown_valid_ = false;
    attribute_sent_ = -1;
    cursor_row_ = 0;
  }

  void AppendAttribute(std::string& out, uint8_t attribute) {
    out += "\x1b[0";
    if (attribute & 0x08) out += ";1";
    if (attribute & 0x80) out += ";5";
    out += ";3" + std::to_string(kAnsiColourOfPc[attribute & 7]);
    out += ";4" + std::to_string(kAnsiColourOfPc[(attribute >> 4) & 7]) + "m";
    attribute_sent_ = attribute;
  }

  // A console that cannot be written now is not the caller's loss: what it
  // shows is no longer known, so the next render draws it whole.
  void Send(const std::string& bytes, int stall_ms = kConsoleStallMs) {
    if (!WriteFully(output_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stall_ms)) {
      shown_valid_ = false;
      attribute_sent_ = -1;
    }
  }

  int input_;
  OutputDescriptor output_;
  termios saved_;
  bool taken_ = false;
  bool lost_ = false;
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};
  bool shown_valid_ = false;
  int attribute_sent_ = -1;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole(int input, int output) {
  termios saved{};
  if (!isatty(input) || !isatty(output) || tcgetattr(input, &saved) != 0) return nullptr;
  return std::make_unique<TerminalConsole>(input, output, saved);
}

}  // namespace toolkit
