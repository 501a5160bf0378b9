// Test support: the kernel's fixture. As the output's, but the console and
// the kernel are reset too, the kernel started (its timers run from the
// start of the test), and keys can be typed.
#pragma once

#include <string>

#include "tests/support/toolkit/output_session.hpp"

namespace test_support {

class KernelSession : public OutputSession {
 protected:
  void ResetParts() override;
  void StartParts() override;
  // Keys for the caller's line to bring, one per read (in local mode queued
  // at once, as the console's typing).
  void TypeKeys(const std::string& keys);
};

}  // namespace test_support
