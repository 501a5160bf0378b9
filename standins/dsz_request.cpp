// The reading of DSZ's words, in the order the refusals are checked.
#include "standins/dsz_request.hpp"

#include <cctype>

#include "data/packet_members.hpp"
#include "standins/standin.hpp"

namespace standins {
namespace {

std::string Lowered(std::string_view word) {
  std::string lowered(word);
  // The cast to unsigned char comes first because tolower is undefined for a negative char, which
  // a byte above 127 can be.
  for (char& character : lowered) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  return lowered;
}

// One or two digits, 1 to 99.
bool ValidPort(std::string_view text) {
  // The length limit keeps the number below 100 without converting it; a leading zero passes, so
  // "05" is accepted.
  if (text.empty() || text.size() > 2) return false;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return false;
  }
  return text != "0" && text != "00";
}

DszRequest Refused(int exit_code, std::string reason) {
  DszRequest request;
  request.exit_code = exit_code;
  request.reason = std::move(reason);
  return request;
}

// The option belongs to the command: 1K blocks for XModem and YModem, the
// escape of control characters for ZModem.
bool OptionFits(std::string_view option, std::string_view command) {
  if (option == "-k") return command != "sz";
  if (option == "-e") return command == "sz";
  return false;
}

}  // namespace

// One index moves through the words and never goes back: prefixes, command, options, files. "PORT
// 1 restrict SX -k PIZZA.dnr" gives sender "sx" and arguments "-q", "-k", "--" and the file's
// path.
DszRequest ReadDszRequest(const std::vector<std::string_view>& words,
                          const std::function<bool(const std::string&)>& is_plain_file) {
  size_t at = 0;
  // The prefixes may come in either order, repeat or be absent; the first other word is taken as
  // the command.
  while (at < words.size()) {
    const std::string word = Lowered(words[at]);
    if (word == "port") {
      if (at + 1 >= words.size()) return Refused(kDszUsage, "port needs a number");
      if (!ValidPort(words[at + 1])) return Refused(kDszUsage, "bad port " + std::string(words[at + 1]));
      at += 2;
    } else if (word == "restrict") {
      ++at;
    } else {
      break;
    }
  }
  if (at >= words.size()) return Refused(kDszUsage, "usage: DSZ port N restrict COMMAND [-k] FILE...");
  DszRequest request;
  request.sender = Lowered(words[at++]);
  if (request.sender != "sx" && request.sender != "sb" && request.sender != "sz") {
    return Refused(kDszUsage, "unknown command " + request.sender);
  }
  request.arguments.push_back("-q");
  // The empty test must precede front(), which is undefined on an empty word. Options keep their
  // case, so "-K" is refused.
  for (; at < words.size() && !words[at].empty() && words[at].front() == '-'; ++at) {
    if (!OptionFits(words[at], request.sender)) {
      return Refused(kDszUsage, "unknown option " + std::string(words[at]) + " for " + request.sender);
    }
    request.arguments.emplace_back(words[at]);
  }
  if (at >= words.size()) return Refused(kDszUsage, "no file to send");
  if (request.sender == "sx" && words.size() - at != 1) return Refused(kDszUsage, "XModem sends one file");
  // Ends the sender's options: in "sb A.dnr -k" the last word is a file name, and must not reach
  // the sender as an option.
  request.arguments.push_back("--");
  for (; at < words.size(); ++at) {
    // Tested before the file is looked up, so a refused path is never probed on disk.
    if (data::LeavesDirectory(words[at])) {
      return Refused(kDszUsage, "refused: " + std::string(words[at]) + " leaves the current directory");
    }
    std::string path = SlashedPath(words[at]);
    // One missing file refuses the whole request, and the arguments gathered so far are dropped.
    if (!is_plain_file(path)) return Refused(kDszNoFile, "no file " + std::string(words[at]));
    request.arguments.push_back(std::move(path));
  }
  return request;
}

}  // namespace standins
