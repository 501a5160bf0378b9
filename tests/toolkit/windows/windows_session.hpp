// The windows' tests' fixture: the kernel's, with the windows left open
// freed at each reset too.
#pragma once

#include "tests/support/toolkit/kernel_session.hpp"
#include "toolkit/windows/windows.hpp"

namespace test_support {

class WindowsSession : public KernelSession {
 protected:
  void ResetParts() override {
    toolkit::ResetWindows();
    KernelSession::ResetParts();
  }
};

}  // namespace test_support
