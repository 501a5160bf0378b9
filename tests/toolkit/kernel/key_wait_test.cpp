// The waits for a key: the answer out of a set, Enter as one key whatever
// the terminal sends, a carrier lost during the wait.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/toolkit/kernel_session.hpp"
#include "toolkit/kernel/kernel_operations.hpp"

namespace {

class KeyWaitTest : public test_support::KernelSession {};

TEST_F(KeyWaitTest, GetAnswerIgnoresOtherKeysAndCase) {
  TypeKeys("xZ\x1bq");
  EXPECT_EQ(DoorGetAnswer("RCLDMOQH12345"), 'Q');
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(KeyWaitTest, OneEnterIsOneKeyWhetherCrLfOrLfAlone) {
  TypeKeys("\r\n5\n\r\r\n");
  const char* answers = "\n\r12345";
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(DoorGetAnswer(answers), '5') << "the LF of CR LF is no second Enter";
  EXPECT_EQ(DoorGetAnswer(answers), '\n') << "an LF alone is Enter";
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(DoorGetAnswer(answers), '\r');
  EXPECT_EQ(test_support::RunUntilExit([] { DoorGetKey(true); }), 1) << "nothing was left but the LF";
}

TEST_F(KeyWaitTest, CarrierLossEndsWithErrorlevelOne) {
  int errorlevel = test_support::RunUntilExit([] { DoorGetKey(true); });
  EXPECT_EQ(errorlevel, 1);
}

}  // namespace
