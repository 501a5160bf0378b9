// dnrview: the offline packet viewer. Shows a restaurant packet (.dnr)
// downloaded from the door in the user's terminal: the summary, then the
// five screens, one key each. Reads the packet into memory and writes
// nothing but the terminal (and, with --html, the one page asked for).
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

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
         "Keys: 0 summary, 1 to 5 the screens, Enter or Space the next, Q quit.\n"
         "The characters go out in UTF-8 when the locale (LC_ALL, LC_CTYPE, LANG) says UTF-8,\n"
         "else as code page 437 for BBS terminals; --utf8 and --cp437 choose.\n";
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
  WriteOut(viewer::TerminalRestore());
  if (terminal_raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

// A hang-up or kill signal: the terminal back, then the signal's own ending.
void EndOnSignal(int signal_number) {
  RestoreTerminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Keys one at a time, unechoed, when standard input is a terminal.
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
}

// The next key, or -1 at the end of input.
int ReadKey() {
  for (;;) {
    unsigned char key = 0;
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1) return key;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The pager: draws a page, waits for a key, until the user quits.
int ShowPacket(const std::string& packet, viewer::TerminalEncoding encoding) {
  viewer::PacketContents contents;
  if (int code = LoadPacket(packet, contents)) return code;
  TakeTerminal();
  int page = viewer::kSummaryPage;
  int shown = viewer::kQuit;
  while (page != viewer::kQuit) {
    if (page != shown) WriteOut(viewer::RenderScreen(viewer::DrawPage(contents, page), encoding));
    shown = page;
    const int key = ReadKey();
    page = key < 0 ? viewer::kQuit : viewer::NextPage(page, static_cast<uint8_t>(key));
  }
  RestoreTerminal();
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
  if (arguments.size() == 3 && arguments[0] == "--html") return WriteHtml(arguments[1], arguments[2]);
  viewer::TerminalEncoding encoding =
      viewer::EncodingForLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (arguments.size() == 2 && (arguments[0] == "--utf8" || arguments[0] == "--cp437")) {
    encoding = arguments[0] == "--utf8" ? viewer::TerminalEncoding::kUtf8 : viewer::TerminalEncoding::kCp437;
    arguments.erase(arguments.begin());
  }
  if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  return ShowPacket(arguments[0], encoding);
}
