// Test support: the sysop's log sent to a scratch file for one test, and
// its lines read back.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"
#include "toolkit/log/sysop_log.hpp"

namespace test_support {

// While it lives, the log (and the setting a start-up reads) names a file of
// its own; when it goes, there is no log again.
class SysopLogCapture {
 public:
  SysopLogCapture() : path_(directory_ / "sysop.log") { Use(); }
  ~SysopLogCapture() {
    setenv(toolkit::kSysopLogSetting, "-", 1);
    toolkit::ChooseSysopLogPlace("-");
  }
  // Points the log at the file again (after something chose another place).
  void Use() const {
    setenv(toolkit::kSysopLogSetting, path_.c_str(), 1);
    toolkit::ChooseSysopLogPlace(path_.c_str());
  }
  const std::string& path() const { return path_; }
  // The lines written so far, their line ends removed.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = test_support::ReadFile(path_);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
  // The events of the lines: what follows "node N ".
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const std::string& line : Lines()) {
      const size_t node = line.find(" node ");
      const size_t event = node == std::string::npos ? std::string::npos : line.find(' ', node + 6);
      events.push_back(event == std::string::npos ? line : line.substr(event + 1));
    }
    return events;
  }

 private:
  test_support::TempDirectory directory_;
  std::string path_;
};

}  // namespace test_support
