// The sysop's log: the place, the line's format and the one-write append.
#include "toolkit/log/sysop_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "toolkit/control/door_control.hpp"

namespace toolkit {
namespace {

// Turns an event into one line of the sysop's log. DoorLog formats the text and passes it to
// LogSysopEvent, which finds the place, adds time and node, and appends the line, opening and
// closing the file for each event. The place is kept here after the first choice, so
// ChooseSysopLogPlace has to run before the working directory changes if a relative place is to
// mean the starting directory.
std::string chosen_place;
bool place_chosen = false;

// A control byte of the event (C0, DEL, and the C1 range a terminal may
// also act on), shown as '?' in the log.
char Printable(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) ? '?' : byte;
}

// Takes back a line cut short (a full disk, a file-size limit), so that the
// next line does not join it: the file is cut back to where the line began,
// unless another process has appended after it meanwhile.
void TakeBackCutLine(int descriptor, ssize_t written) {
  const off_t end = lseek(descriptor, 0, SEEK_CUR);
  struct stat status {};
  if (end < written || fstat(descriptor, &status) != 0 || status.st_size != end) return;
  (void)!ftruncate(descriptor, end - written);
}

// How the log is opened for a line: appended to, never as a terminal,
// without waiting for a FIFO's reader.
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// A log found missing is looked for again this often, this many times,
// before the door makes it itself: a rotation with "create" renames the
// log and makes the new one a moment later, and a door that made it in
// between would have the rotation move the door's file aside (or fail).
// Only a log this door has written to before is waited for: a new door
// directory, or a place where no log can be made, costs no wait.
constexpr long kMissingLogRetryNs = 1000 * 1000;
constexpr int kMissingLogRetries = 5;

// The log this process last appended a line to.
std::string last_appended;

// Opens the log for appending, made when it is still missing (after the
// retries, for a log that was there before); -1 when it cannot be opened.
int OpenForAppending(const std::string& path) {
  int descriptor = open(path.c_str(), kAppendFlags);
  const int retries = path == last_appended ? kMissingLogRetries : 0;
  for (int retry = 0; descriptor < 0 && errno == ENOENT && retry < retries; ++retry) {
    const timespec pause{0, kMissingLogRetryNs};
    nanosleep(&pause, nullptr);
    descriptor = open(path.c_str(), kAppendFlags);
  }
  if (descriptor < 0 && errno == ENOENT) descriptor = open(path.c_str(), kAppendFlags | O_CREAT, 0640);
  return descriptor;
}

// The place made absolute from the current directory.
std::string AbsolutePlace(const std::string& place) {
  // An empty place means no log and must stay empty; joined to the directory it would look like a
  // real path.
  if (place.empty() || place.front() == '/') return place;
  const std::string directory = platform::CurrentDirectory();
  return directory.empty() ? place : directory + "/" + place;
}

}  // namespace

std::string SysopLogPlaceFor(const char* setting) {
  if (setting == nullptr) return kSysopLogDefaultName;
  const std::string_view value(setting);
  if (value.empty() || value == "-") return "";
  return std::string(value);
}

std::string IsoLocalTimestamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return std::string(text, length);
}

std::string FormatSysopLogLine(std::string_view timestamp, int node, std::string_view event) {
  std::string line(timestamp);
  line += " node ";
  line += std::to_string(node);
  line += ' ';
  for (char byte : event) line += Printable(byte);
  // Leaves room for the line end: a 450-byte line is cut to 399 bytes and becomes 400 with its
  // '\n'.
  if (line.size() > kSysopLogLineLimit - 1) line.resize(kSysopLogLineLimit - 1);
  line += '\n';
  return line;
}

bool AppendSysopLogLine(const std::string& path, std::string_view line) {
  // Only a regular file is a log: a FIFO or a device (a terminal, the
  // caller's own line as /dev/stdout) would block the door or reach the
  // caller. It is looked at before it is opened, so that no device is ever
  // opened, and opened without waiting for a FIFO's reader.
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
  const int descriptor = OpenForAppending(path);
  if (descriptor < 0) return false;
  bool whole = false;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    const ssize_t written = write(descriptor, line.data(), line.size());
    whole = written == static_cast<ssize_t>(line.size());
    if (!whole && written > 0) TakeBackCutLine(descriptor, written);
  }
  close(descriptor);
  if (whole) last_appended = path;
  return whole;
}

void ChooseSysopLogPlace(const char* setting) {
  chosen_place = AbsolutePlace(SysopLogPlaceFor(setting));
  place_chosen = true;
}

void ForgetSysopLogPlace() {
  chosen_place.clear();
  place_chosen = false;
}

const std::string& SysopLogPlace() {
  // A separate flag is needed because an empty chosen_place is a valid choice, not a sign that
  // none was made.
  if (!place_chosen) ChooseSysopLogPlace(std::getenv(kSysopLogSetting));
  return chosen_place;
}

void LogSysopEvent(std::string_view event) {
  const std::string& place = SysopLogPlace();
  if (place.empty()) return;
  // A log that cannot be written never stops the door or reaches the caller:
  // a line it did not take is lost to the log alone, and there is nowhere
  // else to say so.
  (void)AppendSysopLogLine(place,
                           FormatSysopLogLine(IsoLocalTimestamp(platform::Now()), DoorControl.NodeNumber, event));
}

}  // namespace toolkit

void DoorLog(const char* format, ...) {
  // Longer text is cut here to 399 characters; the timestamp and node put in front can cost it
  // more at its end.
  char event[toolkit::kSysopLogLineLimit];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(event, sizeof event, format, arguments);
  va_end(arguments);
  toolkit::LogSysopEvent(event);
}
