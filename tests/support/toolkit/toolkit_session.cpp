// Test support: the whole toolkit's fixture.
#include "tests/support/toolkit/toolkit_session.hpp"

namespace test_support {

void ToolkitSession::ResetParts() { toolkit::ResetSession(); }

}  // namespace test_support
