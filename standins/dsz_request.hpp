// DSZ's command line: DSZ port N restrict COMMAND [OPTION] FILE... read
// into the sender to run and the files to send, or the reason it is refused
// (pure: the files' existence is asked of the function given).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace standins {

// Exit codes of DSZ beside the sender's own.
constexpr int kDszNoFile = 1;            // a file to send is missing
constexpr int kDszUsage = 2;             // a bad word, or a path that leaves the directory
constexpr int kDszNothingMoved = 124;    // nothing moved on the line for the idle limit
constexpr int kDszSenderNotFound = 127;  // lrzsz's program is not installed

struct DszRequest {
  int exit_code = 0;   // 0: run the sender; otherwise the refusal's code
  std::string reason;  // why it was refused (for DINORO_VERBOSE)
  std::string sender;  // "sx", "sb" or "sz"
  // The sender's arguments after its name: -q, the options, "--", the files.
  std::vector<std::string> arguments;
};

// Reads the words after the program's name. "port N" (1 to 99) and
// "restrict" may come in any order before the command, in any case; the
// command is sx (XModem, one file), sb (YModem batch) or sz (ZModem); -k
// (1K blocks) goes with sx and sb, -e (every control character escaped)
// with sz. Every file must stay inside the current directory, whether or
// not "restrict" is given, and be a plain file (is_plain_file, asked with
// the native path).
DszRequest ReadDszRequest(const std::vector<std::string_view>& words,
                          const std::function<bool(const std::string&)>& is_plain_file);

}  // namespace standins
