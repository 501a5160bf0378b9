// Transfers through the protocol driver beside lrzsz alone: a real receiver
// (rz, rb, rx) takes a file from DSZ, and from lrzsz's sender run straight
// on the same kind of line, in turns, on a socket pair and on a
// pseudo-terminal. For each it prints the median wall time and the
// sender's side's processor time per MiB (DSZ with the sender it relays,
// against the sender alone), and their ratios.
//
//   transfer_bench [--runs N] [--mib M]   N runs of each (default 5) of an M MiB file (default 16)
//   transfer_bench --smoke                one run of each with 64 KiB
//   transfer_bench --only ZModem ...      one protocol only
//   transfer_bench --door [--runs N]      a 64 KiB ZModem download through the
//       door, from the protocol key to the receiver done, beside sz to rz
//       alone with the same archive, on a pseudo-terminal, a socket and a
//       -TELNET socket with inetutils telnet as the caller's client (beside
//       sz to rz on a socket pair); on the sockets also beside sz to rz with
//       the caller's side as the door's download has it (rz started on the
//       sender's request and relayed by the same terminal program loop)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/incompressible_bytes.hpp"
#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

struct Protocol {
  const char* name;
  std::vector<std::string> send;     // the sender's command and options
  std::vector<std::string> receive;  // the receiver's command line
};

const Protocol kProtocols[] = {
    {"XModem/1K", {"sx", "-k"}, {"rx", "-q", "FILE.bin"}},
    {"YModem", {"sb", "-k"}, {"rb", "-q"}},
    {"ZModem", {"sz"}, {"rz", "-q"}},
};

// Lines for lrzsz alone and through the door; the door's downloads also
// run on a telnet socket, where the caller's telnet client is between.
enum class LineKind { kSocket, kPseudoTerminal, kTelnet };

const char* NameOf(LineKind kind) {
  switch (kind) {
    case LineKind::kSocket: return "socket";
    case LineKind::kPseudoTerminal: return "pty";
    case LineKind::kTelnet: return "-TELNET";
  }
  return "";
}

// How long a sender may go on once its receiver is done.
constexpr double kSenderEndMs = 3000;
// Time for the sender to start and wait for its receiver.
constexpr long kSenderStartNs = 100L * 1000 * 1000;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double CpuMs(const rusage& usage) {
  auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Transfer {
  double wall_ms;
  double sender_cpu_ms;  // the sender's side: DSZ and the sender it ran, or the sender alone
  bool whole;            // both sides ended with 0 and the file arrived
};

// Where a transfer's time starts: at the receiver's start (the sender
// already waiting for it), or at the sender's start with the receiver
// started at once, as the door's download is timed from its protocol key.
enum class Clock { kFromReceiverStart, kFromSenderStart };

// The caller's terminal program between a pseudo-terminal's master side and
// its receiver's socket: copies both ways until it is ended. A receiver
// never holds the master itself: its exit would flush the terminal, and
// with it its own last answer.
pid_t StartTerminalProgram(int master, int receiver_side) {
  pid_t relay = fork();
  if (relay == 0) {
    pollfd sides[2] = {{master, POLLIN, 0}, {receiver_side, POLLIN, 0}};
    char buffer[65536];
    for (;;) {
      if (poll(sides, 2, -1) < 0) continue;
      for (int from = 0; from < 2; ++from) {
        if (sides[from].revents == 0) continue;
        const ssize_t count = read(sides[from].fd, buffer, sizeof buffer);
        if (count <= 0) {
          sides[from].fd = -1;  // the receiver is done: the line stays open
          continue;
        }
        const int to = sides[1 - from].fd;
        for (ssize_t written = 0; to >= 0 && written < count;) {
          const ssize_t now = write(to, buffer + written, static_cast<size_t>(count - written));
          if (now <= 0) break;
          written += now;
        }
      }
    }
  }
  return relay;
}

// One transfer of FILE.bin from the directory to a fresh one, through DSZ
// or with the sender alone; the wall time from the receiver's start to its end.
Transfer RunOne(const Protocol& protocol, LineKind kind, bool through_driver, const std::string& source, size_t size,
                Clock clock = Clock::kFromReceiverStart) {
  test_support::TempDirectory received;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {0, 0, false};
  int sender_end = pair[0];
  const int receiver_end = pair[1];
  int master = -1;
  pid_t terminal_program = -1;
  if (kind == LineKind::kPseudoTerminal) {
    if (openpty(&master, &sender_end, nullptr, nullptr, nullptr) != 0) return {0, 0, false};
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(sender_end, F_SETFD, FD_CLOEXEC);
    termios settings{};
    tcgetattr(sender_end, &settings);
    cfmakeraw(&settings);
    tcsetattr(sender_end, TCSANOW, &settings);
    terminal_program = StartTerminalProgram(master, pair[0]);
    close(pair[0]);
  }
  std::vector<std::string> send;
  if (through_driver) send = {DSZ_PROGRAM, "port", "1", "restrict"};
  // Alone on a terminal the sender has its flushes refused as DSZ has them
  // refused: else it throws away its own closing bytes as it ends.
  if (!through_driver && kind == LineKind::kPseudoTerminal) send = {FLUSHLESS_SENDER};
  send.insert(send.end(), protocol.send.begin(), protocol.send.end());
  if (!through_driver) send.push_back("-q");
  send.push_back("FILE.bin");
  // The sender first, and the receiver once the sender waits for it: lrzsz
  // empties its input as it starts, and a receiver's first request taken
  // away so would cost its retry time (a second and more), on both sides.
  const double sender_start = NowMs();
  const pid_t sender = test_support::StartOnLine(source, sender_end, send);
  timespec settle{0, clock == Clock::kFromReceiverStart ? kSenderStartNs : 0};
  nanosleep(&settle, nullptr);
  const double start = clock == Clock::kFromReceiverStart ? NowMs() : sender_start;
  const pid_t receiver = test_support::StartOnLine(received.path(), receiver_end, protocol.receive);
  close(sender_end);
  int sender_status = 0, receiver_status = 0;
  waitpid(receiver, &receiver_status, 0);
  const double wall = NowMs() - start;
  // The line is held open until the sender has ended, as a caller's
  // terminal program holds it after its receiver is done. A sender that
  // missed the receiver's last answer and waits on is ended after a while
  // and counts as not whole.
  rusage usage{};
  const double sender_deadline = NowMs() + kSenderEndMs;
  while (wait4(sender, &sender_status, WNOHANG, &usage) == 0) {
    if (NowMs() > sender_deadline) kill(sender, SIGKILL);
    timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  close(receiver_end);
  if (terminal_program > 0) {
    kill(terminal_program, SIGKILL);
    waitpid(terminal_program, nullptr, 0);
    close(master);
  }
  struct stat status {};
  const bool arrived =
      stat((received / "FILE.bin").c_str(), &status) == 0 && static_cast<size_t>(status.st_size) >= size;
  const bool whole = arrived && WIFEXITED(sender_status) && WEXITSTATUS(sender_status) == 0 &&
                     WIFEXITED(receiver_status) && WEXITSTATUS(receiver_status) == 0;
  return {wall, CpuMs(usage), whole};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int Run(int runs, size_t size, const std::string& only) {
  test_support::TempDirectory source;
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  test_support::WriteFile(source / "FILE.bin", bytes);
  const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
  bool sound = true;
  std::printf("%-10s %-6s %12s %12s %6s %14s %14s %6s\n", "protocol", "line", "DSZ ms", "alone ms", "ratio",
              "DSZ cpu ms/MiB", "alone ms/MiB", "ratio");
  for (LineKind kind : {LineKind::kSocket, LineKind::kPseudoTerminal}) {
    for (const Protocol& protocol : kProtocols) {
      if (!only.empty() && only != protocol.name) continue;
      std::vector<double> driver_wall, alone_wall, driver_cpu, alone_cpu;
      for (int run = 0; run < runs; ++run) {
        // In turns, so that both meet the same load.
        const Transfer driver = RunOne(protocol, kind, true, source.path(), size);
        const Transfer alone = RunOne(protocol, kind, false, source.path(), size);
        if (!driver.whole) {
          std::fprintf(stderr, "%s: a transfer through DSZ did not complete\n", protocol.name);
          sound = false;
        }
        if (!alone.whole)
          std::fprintf(stderr, "%s: a transfer with the sender alone did not complete\n", protocol.name);
        driver_wall.push_back(driver.wall_ms);
        alone_wall.push_back(alone.wall_ms);
        driver_cpu.push_back(driver.sender_cpu_ms / mib);
        alone_cpu.push_back(alone.sender_cpu_ms / mib);
      }
      std::printf("%-10s %-6s %12.1f %12.1f %6.2f %14.2f %14.2f %6.2f\n", protocol.name, NameOf(kind),
                  Median(driver_wall), Median(alone_wall), Median(driver_wall) / Median(alone_wall), Median(driver_cpu),
                  Median(alone_cpu), Median(driver_cpu) / std::max(Median(alone_cpu), 0.001));
    }
  }
  std::printf("(%d runs of %.2f MiB each; medians)\n", runs, mib);
  return sound ? 0 : 1;
}

// ---- Through the door ----------------------------------------------------

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
constexpr char kZmodemRequest[] =
    "**\x18"
    "B00";
constexpr size_t kDownloadScreenBytes = 64 * 1024;

// Ends and reaps a peer program once the run is done with it.
struct PeerEnd {
  pid_t process;
  ~PeerEnd() {
    if (process <= 0) return;
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
  }
};

// One download through the door: the door started on the line, a pick,
// D, then the time from the protocol key to the receiver's end. The
// archive the door sent goes to archive. Negative when a step failed.
double TimeDoorDownload(LineKind kind, std::string* archive) {
  e2e::DoorFolder folder;
  folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
  if (!folder.WritePacket("PIZZA", {{"host.ans", test_support::IncompressibleBytes(kDownloadScreenBytes)}})) return -1;
  const char* path = std::getenv("PATH");
  std::vector<std::string> arguments = {"-B", "38400", "-P", "0"};
  const std::vector<std::string> environment = {std::string("PATH=") + DINORO_STANDIN_PATH ":" +
                                                (path != nullptr ? path : "")};
  std::unique_ptr<e2e::SocketCaller> socket;
  if (kind != LineKind::kPseudoTerminal) socket = std::make_unique<e2e::SocketCaller>();
  // On a telnet line the caller's terminal has the client's standard
  // handles, and the door the connection the client made.
  e2e::LoopbackListener listener;
  pid_t client = -1;
  int line = -1;
  if (kind == LineKind::kTelnet) {
    client = test_support::StartOnLine(".", socket->DoorEnd(), {"inetutils-telnet", "127.0.0.1", listener.Port()});
    socket->LetGoOfDoorEnd();
    line = listener.Accept();
    if (line < 0) return -1;
    arguments.insert(arguments.end(), {"-HANDLE", std::to_string(line), "-TELNET", "-SILENT"});
  } else if (kind == LineKind::kSocket) {
    arguments.insert(arguments.end(), {"-HANDLE", std::to_string(socket->DoorEnd()), "-SILENT"});
  }
  e2e::DoorProcess door(folder.path(), arguments, environment);
  if (line >= 0) close(line);
  const PeerEnd client_end{client};
  std::unique_ptr<e2e::CallerEnd> caller;
  if (socket != nullptr) {
    socket->LetGoOfDoorEnd();
    caller = std::make_unique<e2e::DescriptorCaller>(*socket);
  } else {
    caller = std::make_unique<e2e::TerminalCaller>(door);
  }
  auto press = [&](const std::string& keys, const std::string& awaited) {
    const size_t mark = caller->Mark();
    caller->Send(keys);
    return caller->WaitForBytes(awaited, mark, e2e::kDefaultDeadlineMs);
  };
  if (!press("", "[ENTER]") || !press("\r", kMainScreenEnd) || !press("L", "Please Pick One") ||
      !press("\r", kMainScreenEnd) || !press("D", "Please select a protocol: ")) {
    return -1;
  }
  test_support::TempDirectory received;
  const double start = NowMs();
  // The receiver starts once the sender's request has come, as a caller's
  // terminal program starts it on seeing the request.
  if (!press("z", kZmodemRequest)) return -1;
  const int receiver_end = e2e::Receive(*caller, door.pid(), received.path(), {"rz", "-q"});
  const double elapsed = NowMs() - start;
  if (receiver_end != 0) return -1;
  *archive = test_support::ReadFile(received / "PIZZA.dnr");
  return elapsed;
}

// sz to rz on a socket pair with the caller's side as the door's download
// has it: rz started once the sender's request has come, and relayed by
// the same terminal program loop. Timed from the sender's start.
double TimeAloneWithTheCallersSide(const std::string& source) {
  e2e::SocketCaller socket;
  const double start = NowMs();
  const pid_t sender = test_support::StartOnLine(source, socket.DoorEnd(), {"sz", "-q", "FILE.bin"});
  socket.LetGoOfDoorEnd();
  e2e::DescriptorCaller caller(socket);
  test_support::TempDirectory received;
  if (!caller.WaitForBytes(kZmodemRequest, 0, e2e::kDefaultDeadlineMs)) return -1;
  const int receiver_end = e2e::Receive(caller, sender, received.path(), {"rz", "-q"});
  const double elapsed = NowMs() - start;
  int status = 0;
  waitpid(sender, &status, 0);
  return receiver_end == 0 ? elapsed : -1;
}

int RunDoorDownloads(int runs) {
  std::printf("%-8s %12s %12s %6s %14s %6s\n", "line", "door ms", "alone ms", "ratio", "alone, caller", "ratio");
  bool sound = true;
  for (LineKind kind : {LineKind::kPseudoTerminal, LineKind::kSocket, LineKind::kTelnet}) {
    std::vector<double> door_times, alone_times, alone_caller_times;
    for (int run = 0; run < runs; ++run) {
      std::string archive;
      const double door_ms = TimeDoorDownload(kind, &archive);
      if (door_ms < 0 || archive.empty()) {
        std::fprintf(stderr, "a download through the door did not complete\n");
        sound = false;
        continue;
      }
      test_support::TempDirectory source;
      test_support::WriteFile(source / "FILE.bin", archive);
      const LineKind alone_line = kind == LineKind::kTelnet ? LineKind::kSocket : kind;
      const Transfer alone =
          RunOne(kProtocols[2], alone_line, false, source.path(), archive.size(), Clock::kFromSenderStart);
      door_times.push_back(door_ms);
      alone_times.push_back(alone.wall_ms);
      if (kind != LineKind::kPseudoTerminal) alone_caller_times.push_back(TimeAloneWithTheCallersSide(source.path()));
    }
    std::printf("%-8s %12.1f %12.1f %6.2f", NameOf(kind), Median(door_times), Median(alone_times),
                Median(door_times) / std::max(Median(alone_times), 0.001));
    if (alone_caller_times.empty()) {
      std::printf("\n");
    } else {
      std::printf(" %14.1f %6.2f\n", Median(alone_caller_times),
                  Median(door_times) / std::max(Median(alone_caller_times), 0.001));
    }
  }
  std::printf("(%d runs of a %zu KiB screen's packet; medians)\n", runs, kDownloadScreenBytes / 1024);
  return sound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  double mib = 16;
  std::string only;
  bool door = false;
  for (int index = 1; index < argc; ++index) {
    if (std::strcmp(argv[index], "--smoke") == 0) {
      runs = 1;
      mib = 1.0 / 16;
    } else if (std::strcmp(argv[index], "--runs") == 0 && index + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++index]));
    } else if (std::strcmp(argv[index], "--door") == 0) {
      door = true;
    } else if (std::strcmp(argv[index], "--only") == 0 && index + 1 < argc) {
      only = argv[++index];
    } else if (std::strcmp(argv[index], "--mib") == 0 && index + 1 < argc) {
      mib = std::max(1.0 / 64, std::atof(argv[++index]));
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--mib M] [--only PROTOCOL] | --smoke | --door [--runs N]\n", argv[0]);
      return 2;
    }
  }
  if (door) return RunDoorDownloads(runs);
  return Run(runs, static_cast<size_t>(mib * 1024 * 1024), only);
}
