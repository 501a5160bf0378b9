// The sysop's log: one bounded line per event, appended with one write to a
// file of the sysop's choice (dinoro.log in the door's directory unless
// DINORO_LOG names another place, or "-" or an empty value for none).
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace toolkit {

// The environment setting that names the log's place.
inline constexpr char kSysopLogSetting[] = "DINORO_LOG";
// The log's name in the door's directory when the setting is not given.
inline constexpr char kSysopLogDefaultName[] = "dinoro.log";
// The longest line written, its line end included: well under PIPE_BUF, so
// that lines appended at once by many nodes never interleave.
inline constexpr size_t kSysopLogLineLimit = 400;

// The log's place for the setting's value (nullptr: not given): the default
// name, the value itself, or "" for no log ("-" or an empty value).
std::string SysopLogPlaceFor(const char* setting);

// ISO 8601 local time with its offset from UTC, e.g. 2026-12-24T01:40:00+0100.
std::string IsoLocalTimestamp(std::time_t when);

// One log line: "TIMESTAMP node N EVENT\n", cut to kSysopLogLineLimit, with
// every control byte of the event (C0, DEL and C1, 0x80 to 0x9F) shown as
// '?' (no caller-supplied text can start a line of its own or send codes to
// the sysop's terminal).
std::string FormatSysopLogLine(std::string_view timestamp, int node, std::string_view event);

// Appends the line to the file with one write(2) on an O_APPEND descriptor,
// creating the file when missing. Only a regular file is written to (a
// FIFO, a terminal or any other device is passed over, and nothing waits);
// a line that goes in only in part is taken back out. False when the file
// cannot be opened, is no regular file, or the line was not written whole.
[[nodiscard]] bool AppendSysopLogLine(const std::string& path, std::string_view line);

// Takes the log's place from the setting's value, a relative place taken
// from the current directory now (the door later works inside its work
// directory). Done at start-up; a log call before that takes it from the
// environment.
void ChooseSysopLogPlace(const char* setting);

// Forgets the place chosen: the next log call takes it from the
// environment again (a new session, in tests).
void ForgetSysopLogPlace();

// The place chosen ("" for none).
const std::string& SysopLogPlace();

// Logs one event for the current node at the present time.
void LogSysopEvent(std::string_view event);

}  // namespace toolkit

// The sysop's log: one line for one event ("pick 3 ...", "download ..."),
// stamped with the time and the node; never on the caller's line. A line
// longer than the log's limit is cut; control bytes are shown as '?'.
void DoorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
