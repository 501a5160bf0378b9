// The end-to-end harness: the door on a pseudo-terminal, its bytes rendered
// by libvterm.
#include "tests/e2e/door_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>

#include "tests/support/door_core/door_directory.hpp"
#include "toolkit/screen/cp437.hpp"

namespace e2e {

std::string DropFileFixture(const std::string& name) {
  return test_support::ReadFile(std::string(DINORO_SOURCE_DIR) + "/tests/fixtures/dropfiles/" + name);
}

std::string SynchronetDoorSysWrittenBack() {
  std::string after = DropFileFixture("synchronet_DOOR.SYS.after");
  // Lines 18 and 19: the seconds and minutes left, all 60 minutes of them.
  const size_t line18 = after.find("2700\n");
  return after.replace(line18, 8, "3600\n60\n");
}
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr char kFormFeed = '\f';

// Environment variables that choose a node or a drop file; a test starts clean.
const char* const kHostVariables[] = {"TASK", "RA", "QUICK", "PCB", "BBS", "WCNODEID"};

// ANSI colour index (SGR order: black, red, green, yellow, blue, magenta,
// cyan, white) to the PC colour number.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The code page 437 byte of a Unicode character libvterm shows; '?' for
// anything the door cannot have sent.
uint8_t UnicodeToCp437(uint32_t code_point) {
  static const std::map<uint32_t, uint8_t> reverse = [] {
    std::map<uint32_t, uint8_t> table;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      table[toolkit::Cp437ToUnicode(static_cast<uint8_t>(byte))] = static_cast<uint8_t>(byte);
    }
    return table;
  }();
  if (code_point == 0) return ' ';
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  auto found = reverse.find(code_point);
  return found == reverse.end() ? '?' : found->second;
}

// The PC colour number of a libvterm colour; default colours are grey on black.
uint8_t PcColour(const VTermColor& colour, uint8_t default_colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return default_colour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return kAnsiToPc[colour.indexed.idx & 7];
  return default_colour;
}

}  // namespace

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The caller's terminal: libvterm's screen, 80 x 25, in UTF-8.
struct DoorProcess::Terminal {
  Terminal() : vterm(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vterm, 1);
    screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
  }
  ~Terminal() { vterm_free(vterm); }
  VTerm* vterm;
  VTermScreen* screen;
};

DoorFolder::DoorFolder() {
  MakeDirectory("temp");
  MakeDirectory("packet");
}

void DoorFolder::Write(const std::string& name, const std::string& bytes) const {
  test_support::WriteFile(Path(name), bytes);
}

void DoorFolder::WriteMaster(const std::vector<data::RestaurantRecord>& records) const {
  Write("master.dat", test_support::MasterBytes(records));
}

bool DoorFolder::WritePacket(const std::string& code, const std::map<std::string, std::string>& screens) const {
  test_support::TempDirectory staging;
  std::string names;
  for (const char* name : {"host.ans", "map.ans", "menu1.ans", "menu2.ans", "restad.ans"}) {
    const auto given = screens.find(name);
    test_support::WriteFile(staging / name,
                            given != screens.end() ? given->second : std::string("\x1b[2;3HSCREEN ") + name + "\r\n");
    names += std::string(" ") + name;
  }
  return std::system(
             ("cd '" + staging.path() + "' && zip -q -X '" + Path("packet/" + code + ".dnr") + "'" + names).c_str()) ==
         0;
}

bool DoorFolder::Exists(const std::string& name) const { return test_support::EntryExists(Path(name)); }

std::vector<std::string> DoorFolder::LoggedEvents(int node) const {
  const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} node (\d+) (.*))");
  std::vector<std::string> events;
  const std::string text = test_support::ReadFile(Path("dinoro.log"));
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    std::smatch parts;
    if (!std::regex_match(line, parts, stamped)) {
      events.push_back("not stamped: " + line);
    } else if (parts[1].str() == std::to_string(node)) {
      events.push_back(parts[2].str());
    }
  }
  if (start != text.size()) events.push_back("no line end: " + text.substr(start));
  return events;
}

void DoorFolder::MakeDirectory(const std::string& name) const { ::mkdir(Path(name).c_str(), 0755); }

DoorProcess::DoorProcess(const std::string& directory, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extra_environment, bool controlling_terminal)
    : DoorProcess(Program{DINORO_BINARY}, directory, arguments, extra_environment, controlling_terminal) {}

DoorProcess::DoorProcess(const Program& program, const std::string& directory,
                         const std::vector<std::string>& arguments, const std::vector<std::string>& extra_environment,
                         bool controlling_terminal)
    : terminal_(std::make_unique<Terminal>()) {
  std::vector<std::string> words = {program.path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  // A null termios leaves the slave as the kernel makes it: canonical, echo,
  // newline translation on, which is how hosts hand the line to a door.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (!controlling_terminal) {
      // Letting go of it hangs up the session leader's foreground group: this process.
      signal(SIGHUP, SIG_IGN);
      ioctl(STDIN_FILENO, TIOCNOTTY);
      signal(SIGHUP, SIG_DFL);
    }
    for (const char* name : kHostVariables) unsetenv(name);
    unsetenv("DINORO_LOG");  // the log goes to the folder unless the test names another place
    for (const std::string& entry : extra_environment) putenv(strdup(entry.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void DoorProcess::Send(const std::string& keys) {
  if (master_ < 0) return;
  size_t sent = 0;
  while (sent < keys.size()) {
    ssize_t written = write(master_, keys.data() + sent, keys.size() - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(10);  // the door is busy sending; take its output meanwhile
    } else {
      return;
    }
  }
}

void DoorProcess::CloseLine() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool DoorProcess::Pump(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd descriptor{master_, POLLIN, 0};
  if (poll(&descriptor, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
      std::string bytes(buffer, static_cast<size_t>(count));
      output_ += bytes;
      Render(bytes);
      continue;
    }
    if (count < 0 && errno == EAGAIN) return true;
    if (count < 0 && errno == EINTR) continue;
    return false;  // EIO: every slave descriptor is closed, the door has gone
  }
}

void DoorProcess::Render(const std::string& bytes) {
  if (utf8_) {
    vterm_input_write(terminal_->vterm, bytes.data(), bytes.size());
    return;
  }
  std::string translated;
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (behind_translating_host_ && c == '\n') {
      translated += "\r\n";
    } else if (c == kFormFeed && !behind_translating_host_) {
      // BBS terminals clear the screen on a form feed; libvterm treats it as
      // a line feed, so it is handed the ANSI clear instead.
      translated += "\x1b[H\x1b[2J";
    } else if (byte >= 0x80) {
      // The door sends code page 437; libvterm is given the same characters in UTF-8.
      char utf8[4];
      translated.append(utf8, toolkit::Cp437ToUtf8(byte, utf8));
    } else {
      translated += c;
    }
  }
  vterm_input_write(terminal_->vterm, translated.data(), translated.size());
}

void DoorProcess::AnswerQueries() {
  vterm_output_set_callback(
      terminal_->vterm,
      [](const char* bytes, size_t length, void* user) {
        const int master = static_cast<DoorProcess*>(user)->master_;
        (void)!write(master, bytes, length);
      },
      this);
}

bool DoorProcess::WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  for (;;) {
    if (output_.size() >= mark && output_.find(bytes, mark) != std::string::npos) return true;
    long left = deadline - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left))) {
      return output_.size() >= mark && output_.find(bytes, mark) != std::string::npos;
    }
  }
}

bool DoorProcess::Press(const std::string& keys, const std::string& awaited, int deadline_ms) {
  const size_t mark = Mark();
  Send(keys);
  return WaitForBytes(awaited, mark, deadline_ms);
}

bool DoorProcess::WaitForText(const std::string& text, int deadline_ms) {
  auto shown = [&] {
    for (int row = 1; row <= kRows; ++row) {
      if (RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  };
  long deadline = NowMs() + deadline_ms;
  for (;;) {
    if (shown()) return true;
    long left = deadline - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left))) return shown();
  }
}

int DoorProcess::WaitForExit(int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  while (!exited_) {
    int status = 0;
    pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      exited_ = true;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    long left = deadline - NowMs();
    if (left <= 0) return -1;
    // Keep reading, so a door that is still sending never blocks on a full
    // terminal; once the line is closed there is nothing to read, so wait a
    // moment before asking again.
    if (!Pump(static_cast<int>(left < 20 ? left : 20))) {
      timespec pause{0, 5 * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
  Pump(0);  // the last bytes
  return exit_status_;
}

std::string DoorProcess::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(row, column).character);
  return text;
}

ScreenCell DoorProcess::At(int row, int column) const {
  VTermScreenCell cell{};
  VTermPos position{row - 1, column - 1};
  if (row < 1 || row > kRows || column < 1 || column > kColumns ||
      !vterm_screen_get_cell(terminal_->screen, position, &cell)) {
    return {' ', 7};
  }
  uint8_t attribute = static_cast<uint8_t>(PcColour(cell.fg, 7) | (PcColour(cell.bg, 0) << 4));
  if (cell.attrs.bold) attribute |= 0x08;
  if (cell.attrs.blink) attribute |= 0x80;
  return {UnicodeToCp437(cell.chars[0]), attribute};
}

bool DoorProcess::LineInCanonicalMode() const {
  termios settings{};
  // The master side reports the settings of the terminal the door was given.
  if (master_ < 0 || tcgetattr(master_, &settings) != 0) return false;
  return (settings.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

int DoorProcess::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_->vterm), &position);
  return position.row + 1;
}

int DoorProcess::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_->vterm), &position);
  return position.col + 1;
}

}  // namespace e2e
