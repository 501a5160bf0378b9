// Test support: the kernel's session fixture.
#include "tests/support/toolkit/kernel_session.hpp"

#include "toolkit/console/console.hpp"
#include "toolkit/kernel/kernel.hpp"

namespace test_support {

void KernelSession::ResetParts() {
  OutputSession::ResetParts();
  toolkit::ResetConsole();
  toolkit::ResetKernel();
}

void KernelSession::StartParts() { toolkit::StartKernelForTest(); }

// With a line, the keys join its script and Read hands them out; in local mode line is null, so
// they go straight into the kernel's queue.
void KernelSession::TypeKeys(const std::string& keys) {
  if (line != nullptr) {
    line->keys += keys;
    return;
  }
  for (char key : keys) toolkit::QueueKey(key);
}

}  // namespace test_support
