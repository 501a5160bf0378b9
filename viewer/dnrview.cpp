// dnrview: the offline packet viewer. Shows a restaurant packet (.dnr)
// downloaded from the door in the user's terminal: the summary, then the
// five screens, one key each, on the terminal's alternate screen, fitted to
// its size and redrawn when it changes. Reads the packet into memory and
// writes nothing but the terminal (and, with --html, the one page asked for).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "toolkit/line/caller_terminal_line.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/screen/key_decoder.hpp"
#include "viewer/html_page.hpp"
#include "viewer/packet_archive.hpp"
#include "viewer/terminal_render.hpp"
#include "viewer/viewer_pages.hpp"

namespace {

constexpr int kExitCannotWrite = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCannotRead = 3;

void PrintUsage(std::ostream& out) {
  out << "usage: dnrview [--utf8 | --cp437] PACKET.dnr      show a restaurant packet in this terminal\n"
         "       dnrview --html PACKET.dnr OUT.html         write the packet's screens as one web page\n"
         "       dnrview --help | --version\n"
         "Keys: 0 the summary, 1 to 5 the screens; Enter, Space, Right, Down or Page Down the next page,\n"
         "B, Backspace, Left, Up or Page Up the previous one; Home the summary, End the last screen;\n"
         "Esc, Q or Ctrl-C quit. The terminal needs 80 columns and 24 lines or more.\n"
         "The characters go out in UTF-8 when the locale (LC_ALL, LC_CTYPE, LANG) says UTF-8, as code\n"
         "page 437 for BBS terminals when it names another character set; with no locale set the terminal\n"
         "is asked which it shows. --utf8 and --cp437 choose.\n";
}

// The whole file, or one byte more than the largest packet; false when it cannot be read.
bool ReadPacketFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char buffer[65536];
  while (bytes.size() <= data::kLargestPacket && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

// True when the file's size alone is past the packet bound: refused before
// a byte of it is read.
bool TooLargeBySize(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         static_cast<uint64_t>(status.st_size) > data::kLargestPacket;
}

// Reads and checks the packet; on a problem prints its message and gives its exit code.
int LoadPacket(const std::string& path, viewer::PacketContents& contents) {
  std::string bytes, member;
  viewer::PacketProblem problem = viewer::PacketProblem::kPacketTooLarge;
  errno = 0;
  if (!TooLargeBySize(path)) {
    if (!ReadPacketFile(path, bytes)) {
      std::cerr << "dnrview: " << path << ": cannot be read: " << std::strerror(errno != 0 ? errno : EIO) << "\n";
      return kExitCannotRead;
    }
    problem = viewer::ReadPacketArchive(bytes, contents, member);
  }
  if (problem == viewer::PacketProblem::kNone) return 0;
  std::cerr << "dnrview: " << viewer::ProblemMessage(problem, path, member) << "\n";
  return viewer::ExitCodeOf(problem);
}

// The file name without its directories, for the page's title.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --html PACKET OUT: the page written whole, or a message.
int WriteHtml(const std::string& packet, const std::string& out_path) {
  viewer::PacketContents contents;
  if (int code = LoadPacket(packet, contents)) return code;
  const std::string page = viewer::BuildHtmlPage(contents, BaseName(packet));
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  out.close();
  if (!out) {
    std::cerr << "dnrview: cannot write " << out_path << ": " << std::strerror(errno) << "\n";
    return kExitCannotWrite;
  }
  return 0;
}

// The terminal's settings as found, put back on every way out.
struct termios saved_terminal;
bool terminal_raw = false;
bool terminal_taken = false;

// The self-pipe a change of the terminal's size is told through.
int resize_pipe[2] = {-1, -1};

// Writes all the bytes to standard output.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Colours, screen and line settings as they were.
void RestoreTerminal() {
  if (terminal_taken) WriteOut(viewer::TerminalRestore());
  if (terminal_raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

// A hang-up or kill signal: the terminal back, then the signal's own ending.
void EndOnSignal(int signal_number) {
  RestoreTerminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The terminal's size changed: the pager redraws.
void NoteResize(int /*signal_number*/) {
  const int saved_errno = errno;
  const char byte = 'w';
  [[maybe_unused]] const ssize_t ignored = ::write(resize_pipe[1], &byte, 1);
  errno = saved_errno;
}

// Keys one at a time, unechoed, when standard input is a terminal; the
// alternate screen taken.
void TakeTerminal() {
  if (::tcgetattr(STDIN_FILENO, &saved_terminal) == 0) {
    struct termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_raw = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) ::signal(signal_number, EndOnSignal);
  if (::pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction action {};
    action.sa_handler = NoteResize;
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
  }
  terminal_taken = true;
  WriteOut(viewer::TerminalTake());
}

// The terminal as a line for the toolkit's probe: standard input and
// output; it notes whether the terminal sent anything.
class TerminalLine final : public toolkit::Line {
 public:
  bool answered = false;

  bool Write(const uint8_t* bytes, size_t length) override {
    WriteOut({reinterpret_cast<const char*>(bytes), length});
    return true;
  }
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    const int ready = ::poll(&input, 1, timeout_ms);
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    const ssize_t got = ::read(STDIN_FILENO, buffer, capacity);
    answered = answered || got > 0;
    return got > 0 ? static_cast<int>(got) : (got < 0 && errno == EINTR ? 0 : -1);
  }
};

// The encoding asked for, or the locale's; with neither, the terminal's
// answer to the door's probe. no_answer tells that it gave none (code page
// 437 is then a guess).
viewer::TerminalEncoding ChooseEncoding(std::optional<viewer::TerminalEncoding> chosen, bool& no_answer) {
  no_answer = false;
  if (chosen) return *chosen;
  const std::optional<viewer::TerminalEncoding> locale =
      viewer::EncodingForLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (locale) return *locale;
  if (!terminal_raw || !::isatty(STDOUT_FILENO)) return viewer::TerminalEncoding::kCp437;
  TerminalLine line;
  const bool utf8 = toolkit::ProbeTerminal(line).utf8;
  no_answer = !line.answered;
  return utf8 ? viewer::TerminalEncoding::kUtf8 : viewer::TerminalEncoding::kCp437;
}

// The terminal's columns and lines; 80 x 25 when it cannot tell.
std::pair<int, int> TerminalSize() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {toolkit::kScreenColumns, toolkit::kScreenRows};
  }
  return {size.ws_col, size.ws_row};
}

// The bytes that show the page on a terminal of the size: the page in the
// middle, with one key row on a terminal of 24 lines; a request for more
// room on a smaller one.
std::string PageFor(const viewer::PacketContents& contents, int page, viewer::TerminalEncoding encoding,
                    std::pair<int, int> size, std::string_view hint) {
  const auto [columns, lines] = size;
  if (columns < toolkit::kScreenColumns || lines < viewer::kShortPageRows) {
    return std::string(viewer::TerminalClear()) + "\x1b[1;1HThis terminal has " + std::to_string(columns) + " x " +
           std::to_string(lines) + "; dnrview needs 80 columns and 24 lines. Make it larger, or press Esc to quit.";
  }
  const int rows = lines >= viewer::kPageRows ? viewer::kPageRows : viewer::kShortPageRows;
  return viewer::RenderScreen(viewer::DrawPage(contents, page, rows, hint), encoding, rows, (lines - rows) / 2 + 1,
                              (columns - toolkit::kScreenColumns) / 2 + 1);
}

// The next keys from the terminal, through the toolkit's key decoder (a
// lone Esc is the Esc key once nothing follows it); empty with resized set
// when the terminal's size changed; -1 alone at the end of input.
std::vector<int> ReadKeys(toolkit::KeyDecoder& decoder, bool& resized) {
  resized = false;
  for (;;) {
    const long due = decoder.MsUntilDue(platform::MonotonicMs());
    struct pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
    const int ready = ::poll(waits, resize_pipe[0] >= 0 ? 2 : 1, static_cast<int>(due));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {-1};
    if (ready == 0) {
      if (const int key = decoder.TakeDueKey(platform::MonotonicMs())) return {key};
      continue;
    }
    if (waits[1].revents & POLLIN) {
      char drained[64];
      while (::read(resize_pipe[0], drained, sizeof drained) > 0) {
      }
      resized = true;
      return {};
    }
    uint8_t bytes[64];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {-1};
    std::vector<int> keys;
    for (ssize_t i = 0; i < got; ++i) {
      const toolkit::DecodedKeys decoded = decoder.Feed(bytes[i], platform::MonotonicMs());
      keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.begin() + static_cast<long>(decoded.count));
    }
    if (!keys.empty()) return keys;
  }
}

// The pager: draws a page, waits for keys, until the user quits.
int ShowPacket(const std::string& packet, std::optional<viewer::TerminalEncoding> chosen) {
  viewer::PacketContents contents;
  if (int code = LoadPacket(packet, contents)) return code;
  TakeTerminal();
  bool no_answer = false;
  const viewer::TerminalEncoding encoding = ChooseEncoding(chosen, no_answer);
  // A guess of code page 437 says how to choose, where the title row has room.
  const std::string_view hint = no_answer ? "wrong characters? dnrview --utf8" : "";
  toolkit::KeyDecoder decoder;
  int page = viewer::kSummaryPage;
  std::pair<int, int> size = TerminalSize();
  WriteOut(PageFor(contents, page, encoding, size, hint));
  while (page != viewer::kQuit) {
    bool resized = false;
    const std::vector<int> keys = ReadKeys(decoder, resized);
    const int shown = page;
    for (int key : keys) {
      page = key < 0 ? viewer::kQuit : viewer::NextPage(page, key);
      if (page == viewer::kQuit) break;
    }
    if (resized) {
      size = TerminalSize();
      WriteOut(viewer::TerminalClear());
    }
    if (page != viewer::kQuit && (resized || page != shown)) WriteOut(PageFor(contents, page, encoding, size, hint));
  }
  RestoreTerminal();
  if (no_answer) {
    std::cerr << "dnrview: the terminal did not say which characters it shows; it got code page 437. If the screens "
                 "looked wrong, run dnrview --utf8.\n";
  }
  return 0;
}

}  // namespace

// Reads the options, then shows or exports the packet.
int main(int argument_count, char** argument_vector) {
  std::vector<std::string> arguments(argument_vector + 1, argument_vector + argument_count);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "dnrview (Dinoro) " DINORO_VERSION "\n";
    return 0;
  }
  if (arguments.size() == 3 && arguments[0] == "--html") return WriteHtml(arguments[1], arguments[2]);
  std::optional<viewer::TerminalEncoding> chosen;
  if (arguments.size() == 2 && (arguments[0] == "--utf8" || arguments[0] == "--cp437")) {
    chosen = arguments[0] == "--utf8" ? viewer::TerminalEncoding::kUtf8 : viewer::TerminalEncoding::kCp437;
    arguments.erase(arguments.begin());
  }
  if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  return ShowPacket(arguments[0], chosen);
}
