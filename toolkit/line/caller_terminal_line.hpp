// The line to a caller whose terminal needs the door's output changed: a
// UTF-8 terminal (code page 437 out as UTF-8, UTF-8 in as code page 437), or
// a code page 437 terminal that takes a form feed as a line feed (the form
// feed out as the ANSI clear). It wraps the line that reaches the caller and
// translates at its edge. Everything else (the protocol driver's
// descriptors, the hang-up, the drain) is the wrapped line's, untouched.
#pragma once

#include <memory>
#include <string>

#include "toolkit/line/caller_terminal.hpp"
#include "toolkit/line/line.hpp"

namespace toolkit {

class CallerTerminalLine final : public Line {
 public:
  CallerTerminalLine(std::unique_ptr<Line> line, CallerOutput::Characters characters)
      : line_(std::move(line)), output_(characters), utf8_input_(characters == CallerOutput::Characters::kUtf8) {}
  bool Write(const uint8_t* bytes, size_t length) override;
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override;
  int PollDescriptor() const override { return line_->PollDescriptor(); }
  // Every byte taken off the wrapped line counts, the ones the translation drops too.
  uint64_t BytesTaken() const override { return line_->BytesTaken(); }
  void DiscardOutput() override { line_->DiscardOutput(); }
  void DiscardInput(int quiet_ms, int max_ms) override;
  void Drain(int timeout_ms) override { line_->Drain(timeout_ms); }
  void DrainBeforeChild(int timeout_ms) override { line_->DrainBeforeChild(timeout_ms); }
  void HangUp() override { line_->HangUp(); }
  void Release() override { line_->Release(); }
  void Reacquire() override { line_->Reacquire(); }
  void BeginChildTalk() override { line_->BeginChildTalk(); }
  int ChildDescriptor() const override { return line_->ChildDescriptor(); }
  int ChildOutputDescriptor() const override { return line_->ChildOutputDescriptor(); }
  void Restore() override { line_->Restore(); }

 private:
  std::unique_ptr<Line> line_;
  CallerOutput output_;
  bool utf8_input_;
  Utf8ToCp437Input input_;
};

// How long the probe waits for the terminal's answer, and the most bytes
// it takes off the line meanwhile: the reports are three dozen bytes, and
// keys typed before them a few more; a line that brings more is no terminal
// answering, and what it brings beyond stays for the kernel's bounds.
inline constexpr int kTerminalProbeTimeoutMs = 2000;
inline constexpr size_t kTerminalProbeAnswerLimit = 256;

// Asks the caller's terminal once (kTerminalProbe) and waits up to
// timeout_ms for its reports (reading at most kTerminalProbeAnswerLimit
// bytes); no answer means a code page 437 terminal that homes on a form
// feed, on a clean line. What the terminal sends up to and with its last
// report is taken here and never reaches the door as keys.
ProbeAnswer ProbeTerminal(Line& line, int timeout_ms = kTerminalProbeTimeoutMs);

}  // namespace toolkit
