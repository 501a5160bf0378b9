// A real headless Chromium for the browser viewer's tests, driven through
// the DevTools protocol over a pipe (--remote-debugging-pipe): open a page,
// give a file input its file as the user's file picker does, type keys,
// read values back and take screenshots. Nothing goes over the network.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"

namespace e2e {

class HeadlessBrowser {
 public:
  // Starts Chromium on the page (a file:// URL). Started() tells whether it
  // came up; Failure() says why not.
  explicit HeadlessBrowser(const std::string& url);
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  bool Started() const { return !session_.empty(); }
  const std::string& Failure() const { return failure_; }

  // Sets the files of the <input type=file> the CSS selector finds; false when there is none.
  bool SetInputFiles(const std::string& selector, const std::vector<std::string>& paths);
  // Drags the files from the desktop and drops them at (x, y) of the page, as a user does.
  bool DropFiles(int x, int y, const std::vector<std::string>& paths);
  // Types one key (a printable character, or "Enter") as the keyboard does.
  void PressKey(const std::string& key);
  // The value of a JavaScript expression as a string ("" when it fails).
  std::string Evaluate(const std::string& expression);
  // Waits until the expression is true; false at the deadline.
  bool WaitFor(const std::string& expression, int deadline_ms = 15000);
  // Writes a PNG of the page's viewport to the path.
  bool Screenshot(const std::string& path);

 private:
  struct Channel;
  std::unique_ptr<Channel> channel_;
  test_support::TempDirectory profile_;
  pid_t pid_ = -1;
  std::string session_;
  std::string failure_;
};

}  // namespace e2e
