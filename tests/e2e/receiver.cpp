// The receiver's run and the search for the door's sender, through /proc.
#include "tests/e2e/receiver.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The name and state of a process and its parent, from /proc.
bool ProcessStatus(pid_t process, std::string* name, char* state, pid_t* parent) {
  // Read with plain calls: the process may end while it is read, and a
  // stream would throw on that read error.
  int descriptor = open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  char buffer[512];
  ssize_t count = read(descriptor, buffer, sizeof buffer - 1);
  close(descriptor);
  if (count <= 0) return false;
  std::string text(buffer, static_cast<size_t>(count));
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size()) return false;
  *name = text.substr(open + 1, close - open - 1);
  *state = text[close + 2];
  *parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
  return true;
}

bool DescendsFrom(pid_t process, pid_t ancestor) {
  for (int depth = 0; depth < 8 && process > 1; ++depth) {
    std::string name;
    char state = 0;
    if (!ProcessStatus(process, &name, &state, &process)) return false;
    if (process == ancestor) return true;
  }
  return false;
}

// Moves what is waiting on one descriptor to the other.
bool Forward(int from, int to) {
  char buffer[4096];
  ssize_t count = read(from, buffer, sizeof buffer);
  if (count <= 0) return false;
  for (ssize_t sent = 0; sent < count;) {
    ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(count - sent));
    if (wrote > 0) {
      sent += wrote;
    } else if (wrote < 0 && errno == EAGAIN) {
      usleep(1000);
    } else {
      return false;
    }
  }
  return true;
}

// How long a receiver may take to end on its own after its sender has
// started: far beyond a transfer of the test's packet, short of the
// receivers' long retry chains.
constexpr int kReceiverDeadlineMs = 20000;

}  // namespace

void PrintTo(const DownloadProtocol& protocol, std::ostream* out) { *out << protocol.name; }

pid_t FindSender(const DoorProcess& door, const char* sender, bool listening) {
  return FindSender(door.pid(), sender, listening);
}

// The sender, looked for among the ancestor's descendants every 10 ms.
pid_t FindSender(pid_t ancestor, const char* sender, bool listening) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 10) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      pid_t process = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
      std::string name;
      char state = 0;
      pid_t parent = 0;
      if (process > 0 && ProcessStatus(process, &name, &state, &parent) && name == sender &&
          (!listening || state == 'S') && DescendsFrom(process, ancestor)) {
        return process;
      }
    }
    usleep(10000);
  }
  return -1;
}

pid_t StartReceiver(const std::string& directory, const std::vector<std::string>& command, int* socket) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  const pid_t receiver = test_support::StartOnLine(directory, ends[1], command);
  close(ends[1]);
  *socket = ends[0];
  return receiver;
}

// The receiver on a socket pair, relayed to the line until it ends.
int Receive(CallerEnd& caller, pid_t sender, const std::string& directory, const std::vector<std::string>& command) {
  int receiver_side = -1;
  const pid_t receiver = sender < 0 ? -1 : StartReceiver(directory, command, &receiver_side);
  if (receiver < 0) return -1;
  const int line = caller.Descriptor();
  int status = 0;
  pid_t ended = 0;
  bool relaying = true;
  // Once the receiver's side has closed it is ending: it is looked for every
  // millisecond, so that its end is seen when it comes.
  for (int waited = 0; waited < kReceiverDeadlineMs && (ended = waitpid(receiver, &status, WNOHANG)) == 0;
       waited += relaying ? 20 : 1) {
    pollfd sides[2] = {{line, POLLIN, 0}, {receiver_side, POLLIN, 0}};
    if (!relaying || poll(sides, 2, 20) <= 0) {
      if (!relaying) usleep(1000);
      continue;
    }
    // The receiver's end of file: it has ended, and is reaped above.
    if ((sides[0].revents & POLLIN) && !Forward(line, receiver_side)) relaying = false;
    if ((sides[1].revents & (POLLIN | POLLHUP)) && !Forward(receiver_side, line)) relaying = false;
  }
  // What the receiver wrote before it ended (its last acknowledgement) still
  // goes to the line, as a terminal program passes it on.
  for (pollfd side{receiver_side, POLLIN, 0}; relaying && poll(&side, 1, 0) > 0 && Forward(receiver_side, line);) {
  }
  close(receiver_side);
  if (ended != receiver) {
    kill(receiver, SIGKILL);
    waitpid(receiver, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReceivedArchive(const std::string& path) {
  std::string archive = test_support::ReadFile(path);
  while (!archive.empty() && archive.back() == '\x1a') archive.pop_back();
  return archive;
}

std::string ListedNames(const std::string& archive) {
  test_support::TempDirectory out;
  // The test's own paths on the command line.
  (void)!std::system(("unzip -Z1 '" + archive + "' 2>/dev/null | sort > '" + out.path() + "/names'").c_str());
  return test_support::ReadFile(out / "names");
}

}  // namespace e2e
