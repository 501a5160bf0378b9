// Chromium driven through the DevTools protocol on a pipe: commands go to
// its descriptor 3 and answers come from its descriptor 4, one JSON message
// each, ended by a zero byte.
#include "tests/e2e/headless_browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/e2e/door_process.hpp"
#include "tests/support/temp_directory.hpp"

namespace e2e {
namespace {

using nlohmann::json;

// Call sets this limit once per command, so events that arrive while it waits do not extend it.
constexpr int kAnswerDeadlineMs = 20000;

// The bytes of base64 text.
std::string DecodeBase64(const std::string& text) {
  // Each character adds six bits, and a byte goes out as soon as eight are held. For "TWFu" the
  // digits are 19, 22, 5 and 46: after two, value is 1238 with 12 bits, and 1238 >> 4 gives 77,
  // 'M'; the third leaves ten bits and yields 'a'.
  std::string out;
  int value = 0, bits = 0;
  for (char c : text) {
    int digit = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
    // Padding and line breaks are skipped, and fewer than eight bits left at the end are dropped.
    if (digit < 0) continue;
    value = (value << 6) | digit;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The key's DevTools description: key, code, text and Windows key code.
json KeyEvent(const std::string& type, const std::string& key) {
  json event = {{"type", type}, {"key", key}};
  // Keys that type no text, with their Windows key codes.
  static const std::pair<const char*, int> kNamedKeys[] = {
      {"Escape", 27}, {"Backspace", 8},  {"PageUp", 33},  {"PageDown", 34},   {"End", 35},
      {"Home", 36},   {"ArrowLeft", 37}, {"ArrowUp", 38}, {"ArrowRight", 39}, {"ArrowDown", 40}};
  // A named key returns before any text is set, so it reaches the page as a key press that types
  // nothing.
  for (const auto& [name, code] : kNamedKeys) {
    if (key == name) {
      event["code"] = name;
      event["windowsVirtualKeyCode"] = code;
      return event;
    }
  }
  if (key == "Enter") {
    event["code"] = "Enter";
    event["windowsVirtualKeyCode"] = 13;
    // Only the press carries text; the release describes the same key without typing it again.
    if (type == "keyDown") event["text"] = "\r";
    return event;
  }
  const char c = key.empty() ? ' ' : key[0];
  if (c >= '0' && c <= '9') event["code"] = std::string("Digit") + c;
  if (c == ' ') event["code"] = "Space";
  // Letters use the code of their capital: 'c' is 99, sent as 67. Other characters send their own
  // character code.
  event["windowsVirtualKeyCode"] = (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (type == "keyDown") event["text"] = key;
  return event;
}

}  // namespace

// The two pipe ends and what has been read but not yet handed out.
struct HeadlessBrowser::Channel {
  // -1 marks an end not yet handed over, which the destructor leaves alone.
  int to_browser = -1;
  int from_browser = -1;
  int next_id = 1;
  // One read may bring part of a message or several at once; the rest stays here for the next
  // Read.
  std::string pending;

  ~Channel() {
    if (to_browser >= 0) close(to_browser);
    if (from_browser >= 0) close(from_browser);
  }

  bool Write(const std::string& message) {
    const std::string framed = message + '\0';
    // A pipe may take only part of a long message, so writing resumes at the first unsent byte.
    for (size_t sent = 0; sent < framed.size();) {
      const ssize_t wrote = write(to_browser, framed.data() + sent, framed.size() - sent);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      sent += static_cast<size_t>(wrote);
    }
    return true;
  }

  // The next message, or null at the deadline or when the browser has gone.
  json Read(long deadline) {
    for (;;) {
      // Buffered messages are handed out before the clock is looked at, so one already received is
      // returned even past the deadline.
      const size_t end = pending.find('\0');
      if (end != std::string::npos) {
        // With exceptions off, malformed text gives a discarded value, which is neither null nor
        // an object, so Call skips it and reads on.
        json message = json::parse(pending.substr(0, end), nullptr, false);
        pending.erase(0, end + 1);
        return message;
      }
      // The deadline is a point in time, so each turn waits only for what remains of it.
      const long left = deadline - NowMs();
      pollfd side{from_browser, POLLIN, 0};
      if (left <= 0 || poll(&side, 1, static_cast<int>(left)) <= 0) return nullptr;
      char buffer[65536];
      const ssize_t got = read(from_browser, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return nullptr;
      pending.append(buffer, static_cast<size_t>(got));
    }
  }

  // Sends a command and returns its answer's result (null on an error or no answer).
  json Call(const std::string& method, const json& parameters, const std::string& session = "") {
    json command = {{"id", next_id++}, {"method", method}, {"params", parameters}};
    if (!session.empty()) command["sessionId"] = session;
    if (!Write(command.dump())) return nullptr;
    const long deadline = NowMs() + kAnswerDeadlineMs;
    for (;;) {
      json message = Read(deadline);
      if (message.is_null()) return nullptr;
      // Events carry no id and count as -1, which never matches because ids start at 1. A late
      // answer to an earlier command that timed out has an older id and is dropped too.
      if (message.is_object() && message.value("id", -1) == command["id"]) {
        return message.contains("result") ? message["result"] : json(nullptr);
      }
    }
  }
};

HeadlessBrowser::HeadlessBrowser(const std::string& url) : channel_(std::make_unique<Channel>()) {
  int to_browser[2], from_browser[2];
  // Close-on-exec keeps these descriptors out of Chromium; it gets its ends through the dup2
  // copies on 3 and 4, which do not inherit the flag.
  if (pipe2(to_browser, O_CLOEXEC) != 0 || pipe2(from_browser, O_CLOEXEC) != 0) {
    failure_ = "no pipes";
    return;
  }
  const std::string log = profile_ / "chromium.log";
  std::vector<std::string> words = {"chromium",
                                    "--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + profile_.path() + "/profile",
                                    "--remote-debugging-pipe",
                                    "--window-size=1500,1100",
                                    "--hide-scrollbars"};
  // Chromium's sandbox cannot run as root; an ordinary user keeps it.
  if (geteuid() == 0) words.push_back("--no-sandbox");
  words.push_back(url);
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);  // its helper processes go with it
    // Moved above 4 first: a pipe end may already be descriptor 3 or 4.
    const int commands = fcntl(to_browser[0], F_DUPFD, 10), answers = fcntl(from_browser[1], F_DUPFD, 10);
    dup2(commands, 3);
    dup2(answers, 4);
    const int quiet = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(quiet, 1);
    dup2(quiet, 2);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // A failed exec closes the child's pipe ends, so the parent's first command gets no answer and
    // the constructor reports that.
    _exit(127);
  }
  // The parent must drop its copies of the child's ends, or Read would never see end of file once
  // the browser has gone.
  close(to_browser[0]);
  close(from_browser[1]);
  channel_->to_browser = to_browser[1];
  channel_->from_browser = from_browser[0];
  if (pid_ < 0) {
    failure_ = "cannot fork";
    return;
  }
  // This first command also waits for the browser to start, as its answer comes only once Chromium
  // serves the pipe.
  json targets = channel_->Call("Target.getTargets", json::object());
  if (targets.is_null()) {
    failure_ = "chromium did not answer (" + test_support::ReadFile(log).substr(0, 400) + ")";
    return;
  }
  for (const json& target : targets["targetInfos"]) {
    if (target.value("type", "") != "page") continue;
    // With flatten, commands for the page travel on the same pipe and are told apart by the
    // sessionId that Call adds.
    json attached = channel_->Call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}});
    if (!attached.is_null()) session_ = attached.value("sessionId", "");
    break;
  }
  if (session_.empty()) {
    failure_ = "no page to attach to";
    return;
  }
  // Chromium may show about:blank before it has gone to the page: wait for
  // the page itself, loaded.
  if (!WaitFor("location.protocol !== 'about:' && document.readyState === 'complete'")) {
    failure_ = "the page did not load";
    session_.clear();
  }
}

HeadlessBrowser::~HeadlessBrowser() {
  if (pid_ <= 0) return;
  // Id 0 is never used by Call, and the answer is not read; the exit is watched through waitpid
  // instead.
  channel_->Write(json({{"id", 0}, {"method", "Browser.close"}}).dump());
  for (int waited = 0; waited < 5000; waited += 20) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      kill(-pid_, SIGKILL);  // helpers left behind, if any
      return;
    }
    usleep(20000);
  }
  // After about five seconds the whole process group is killed, then the browser is reaped so that
  // no zombie stays.
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool HeadlessBrowser::SetInputFiles(const std::string& selector, const std::vector<std::string>& paths) {
  json document = channel_->Call("DOM.getDocument", {{"depth", 0}}, session_);
  if (document.is_null()) return false;
  json found =
      channel_->Call("DOM.querySelector", {{"nodeId", document["root"]["nodeId"]}, {"selector", selector}}, session_);
  // DevTools reports a selector that matches nothing as node id 0, not as an error.
  if (found.is_null() || found.value("nodeId", 0) == 0) return false;
  return !channel_->Call("DOM.setFileInputFiles", {{"files", paths}, {"nodeId", found["nodeId"]}}, session_).is_null();
}

bool HeadlessBrowser::DropFiles(int x, int y, const std::vector<std::string>& paths) {
  const json data = {{"items", json::array()}, {"files", paths}, {"dragOperationsMask", 1}};
  // The page must see the drag enter and move over the point before the drop; the first refused
  // event ends the sequence.
  for (const char* type : {"dragEnter", "dragOver", "drop"}) {
    if (channel_->Call("Input.dispatchDragEvent", {{"type", type}, {"x", x}, {"y", y}, {"data", data}}, session_)
            .is_null()) {
      return false;
    }
  }
  return true;
}

void HeadlessBrowser::PressKey(const std::string& key) {
  channel_->Call("Input.dispatchKeyEvent", KeyEvent("keyDown", key), session_);
  channel_->Call("Input.dispatchKeyEvent", KeyEvent("keyUp", key), session_);
}

std::string HeadlessBrowser::Evaluate(const std::string& expression) {
  json answer = channel_->Call("Runtime.evaluate",
                               {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, session_);
  if (answer.is_null() || answer.contains("exceptionDetails")) return "";
  // An expression without a value, such as undefined, leaves this null, and the result is the text
  // "null".
  const json& value = answer["result"]["value"];
  // Strings come back without quotes, anything else as JSON: true becomes "true".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool HeadlessBrowser::WaitFor(const std::string& expression, int deadline_ms) {
  const long deadline = NowMs() + deadline_ms;
  while (NowMs() < deadline) {
    // Boolean() turns any truthy result into "true". An expression that throws evaluates to "" and
    // is simply tried again, so it may name things the page has not created yet.
    if (Evaluate("Boolean(" + expression + ")") == "true") return true;
    usleep(50000);
  }
  return false;
}

bool HeadlessBrowser::Screenshot(const std::string& path) {
  json shot = channel_->Call("Page.captureScreenshot", {{"format", "png"}}, session_);
  if (shot.is_null() || !shot.contains("data")) return false;
  test_support::WriteFile(path, DecodeBase64(shot["data"].get<std::string>()));
  return true;
}

}  // namespace e2e
