// The line to a caller on a UTF-8 terminal: wraps the line that reaches the
// caller and translates at its edge, code page 437 out as UTF-8, UTF-8 in as
// code page 437. Everything else (the protocol driver's descriptors, the
// hang-up, the drain) is the wrapped line's, untouched.
#pragma once

#include <memory>
#include <string>

#include "toolkit/line/caller_terminal.hpp"
#include "toolkit/line/line.hpp"

namespace toolkit {

class Utf8Line final : public Line {
 public:
  explicit Utf8Line(std::unique_ptr<Line> line) : line_(std::move(line)) {}
  bool Write(const uint8_t* bytes, size_t length) override;
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override;
  int PollDescriptor() const override { return line_->PollDescriptor(); }
  uint64_t BytesTaken() const override { return bytes_taken_; }
  void DiscardOutput() override { line_->DiscardOutput(); }
  void DiscardInput(int quiet_ms, int max_ms) override;
  void Drain(int timeout_ms) override { line_->Drain(timeout_ms); }
  void HangUp() override { line_->HangUp(); }
  void Release() override { line_->Release(); }
  void Reacquire() override { line_->Reacquire(); }
  void BeginChildTalk() override { line_->BeginChildTalk(); }
  int ChildDescriptor() const override { return line_->ChildDescriptor(); }
  int ChildOutputDescriptor() const override { return line_->ChildOutputDescriptor(); }
  void Restore() override { line_->Restore(); }

 private:
  std::unique_ptr<Line> line_;
  Cp437ToUtf8Output output_;
  Utf8ToCp437Input input_;
  uint64_t bytes_taken_ = 0;  // before the translation, telnet commands included
};

// How long the probe waits for the terminal's answer, and the most bytes
// it takes off the line meanwhile: a report is a dozen bytes, and keys
// typed before it a few more; a line that brings more is no terminal
// answering, and what it brings beyond stays for the kernel's bounds.
inline constexpr int kTerminalProbeTimeoutMs = 2000;
inline constexpr size_t kTerminalProbeAnswerLimit = 256;

// Asks the caller's terminal once whether it takes UTF-8 (kTerminalProbe)
// and waits up to timeout_ms for its report (reading at most
// kTerminalProbeAnswerLimit bytes); no answer means code page 437.
// What the terminal sends up to and with its report is taken here and never
// reaches the door as keys.
bool ProbeTerminalTakesUtf8(Line& line, int timeout_ms = kTerminalProbeTimeoutMs);

}  // namespace toolkit
