/*
 * Tries Result on two small steps that halve a number, the second built on the first: a value
 * reaches the caller, a failure ends the chain and keeps its text, and a value that cannot be
 * copied can be moved out.
 */
#include "core/platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qm {
namespace {

Result<int> Half(int number) {
  if (number % 2 != 0) return Result<int>::Failed(std::to_string(number) + " is odd");
  return number / 2;
}

// A failure of a step passed on unchanged by the one that called it.
Result<int> Quarter(int number) {
  const Result<int> half = Half(number);
  if (!half) return half.status();
  return Half(*half);
}

TEST(Result, CarriesTheValueOrTheFailureWithItsText) {
  const Result<int> quarter = Quarter(12);
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter.value(), 3);
  EXPECT_TRUE(quarter.status().ok());

  // 6 halves to 3 and the second Half refuses that, so the text names 3 and not the 6 passed in.
  const Result<int> failed = Quarter(6);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.message(), "3 is odd");
  EXPECT_FALSE(failed.status().ok());
  EXPECT_EQ(failed.status().message(), "3 is odd");
}

TEST(Result, AValueThatCanOnlyBeMovedIsHandedOn) {
  Result<std::unique_ptr<std::string>> made = std::make_unique<std::string>("bytes");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->get()->size(), 5u);
  const std::unique_ptr<std::string> taken = std::move(made).value();
  EXPECT_EQ(*taken, "bytes");
}

}  // namespace
}  // namespace qm
