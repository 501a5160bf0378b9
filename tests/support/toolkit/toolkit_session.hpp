// Test support: the whole toolkit's fixture, for the tests of the start and
// of every layer above the toolkit. As the kernel's fixture, but every part
// is reset around each test (ResetSession), and the door's ending is
// DoorExit itself (exit hook, write-back, hang-up), as for a door.
#pragma once

#include "tests/support/toolkit/kernel_session.hpp"
#include "toolkit/door_toolkit.hpp"

namespace test_support {

class ToolkitSession : public KernelSession {
 protected:
  void ResetParts() override;
};

}  // namespace test_support
