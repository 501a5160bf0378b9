// DSZ port N restrict COMMAND [OPTION] FILE...: the door's protocol driver,
// built on lrzsz. It sends FILE to the caller over its standard input and
// output, which are the caller's line (a terminal, serial device or
// socket), and ends once the protocol's last byte is on the line. The door
// runs it as
//   DSZ port 1 restrict sx PIZZA.dnr        XModem and XModem/CRC (the receiver asks for CRC)
//   DSZ port 1 restrict sx -k PIZZA.dnr     XModem/1K
//   DSZ port 1 restrict sb PIZZA.dnr        YModem and YModem-G (the receiver asks for G)
//   DSZ port 1 restrict sz PIZZA.dnr        ZModem
//   DSZ port 1 restrict sz -e PIZZA.dnr     ZModem with every control character escaped
// with the file named relative to the current directory. "port N" names
// the COM port (1 to 99); the line is the standard handles here, so the
// number is checked and otherwise not used. "restrict" keeps file paths
// inside the current directory tree, and this holds whether or not the
// word is given. Each command runs lrzsz's program of that name, quiet,
// found in the absolute directories of PATH.
//
// DINORO_INACTIVITY (whole seconds, 0 for none; 300 when unset, as the
// door's own inactivity timeout) ends a transfer in which nothing moved on
// the line either way for that long; the door sets it to its own limit.
//
// Never asks and prints nothing but the protocol (messages on standard
// error only with DINORO_VERBOSE set). Exit code: 0 only when lrzsz reports
// the file sent; 1 no such file; 2 usage or a refused path; 124 nothing
// moved for the idle limit; 127 lrzsz's program not found; 143 a hang-up or
// termination signal; lrzsz's own code otherwise.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/packet_members.hpp"
#include "platform/spawn.hpp"
#include "standins/dsz_request.hpp"
#include "standins/sender_relay.hpp"
#include "standins/standin.hpp"

namespace {

constexpr char kProgram[] = "DSZ";
constexpr long kDefaultIdleSeconds = 300;
constexpr long kLongestIdleSeconds = 86400;
constexpr int kEndedBySignal = 143;

bool IsPlainFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Verbose() {
  const char* verbose = std::getenv("DINORO_VERBOSE");
  return verbose != nullptr && *verbose != '\0';
}

// DINORO_INACTIVITY in milliseconds: digits only; anything else, or
// nothing, leaves the door's default.
int IdleLimitMs() {
  const char* text = std::getenv("DINORO_INACTIVITY");
  if (text == nullptr || *text == '\0') return static_cast<int>(kDefaultIdleSeconds * 1000);
  long seconds = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return static_cast<int>(kDefaultIdleSeconds * 1000);
    seconds = std::min(seconds * 10 + (*digit - '0'), kLongestIdleSeconds);
  }
  return static_cast<int>(seconds * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  standins::DszRequest request = standins::ReadDszRequest(words, IsPlainFile);
  if (request.exit_code != 0) standins::Fail(kProgram, request.exit_code, request.reason);
  standins::RelayPlan plan;
  plan.program = platform::FindProgram(request.sender);
  if (plan.program.empty()) {
    standins::Fail(kProgram, standins::kDszSenderNotFound, "no " + request.sender + " along PATH");
  }
  plan.arguments.push_back(request.sender);
  plan.arguments.insert(plan.arguments.end(), request.arguments.begin(), request.arguments.end());
  plan.error_output = Verbose() ? STDERR_FILENO : -1;
  plan.idle_limit_ms = IdleLimitMs();
  const standins::RelayEnd end = standins::RunSenderRelay(plan);
  if (end.ending_signal != 0) return kEndedBySignal;
  if (end.exit_code < 0) standins::Fail(kProgram, standins::kDszSenderNotFound, "cannot start " + plan.program);
  if (end.nothing_moved && end.exit_code != 0) {
    standins::Fail(kProgram, standins::kDszNothingMoved, "nothing moved on the line: transfer ended");
  }
  return end.exit_code;
}
