/*
 * Pins down what an async value reports in each state, above all which loading states still carry
 * a value and what reading an absent one throws. The values are built directly, with no container
 * or event loop involved.
 */
#include "app/reactive/async_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kestrova::app::reactive {
namespace {

TEST(AsyncValueTest, LoadingKeepsOnlyAValueItWasGiven) {
  const auto data = AsyncValue<int>::data(3);
  const auto failed = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x")), "planProvider");
  struct Case {
    const char* label;
    AsyncValue<int> value;
    bool hasValue;
  };
  // loadingAfter copies only the value: the reload after data still yields 3, while the one after
  // an error has neither a value nor the old error.
  const Case cases[] = {
      {"first load", AsyncValue<int>::loading(), false},
      {"reload after data", AsyncValue<int>::loadingAfter(data), true},
      {"reload after an error", AsyncValue<int>::loadingAfter(failed), false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    EXPECT_TRUE(testCase.value.isLoading());
    EXPECT_FALSE(testCase.value.hasError());
    EXPECT_EQ(testCase.value.hasValue(), testCase.hasValue);
    if (testCase.hasValue) {
      EXPECT_EQ(testCase.value.value(), 3);
    } else {
      EXPECT_EQ(testCase.value.valueOrNull(), nullptr);
      try {
        testCase.value.value();
        FAIL();
      } catch (const engine::StateError& error) {
        EXPECT_STREQ(error.what(), "The value is still loading.");
      }
    }
  }
}

TEST(AsyncValueTest, AnErrorRethrowsTheOriginalExceptionAndKeepsItsContext) {
  const auto failed =
      AsyncValue<std::string>::error(std::make_exception_ptr(std::out_of_range("no plan")), "planProvider(a1)");
  EXPECT_TRUE(failed.hasError());
  EXPECT_FALSE(failed.hasValue());
  EXPECT_EQ(failed.errorContext(), "planProvider(a1)");
  EXPECT_THROW(failed.value(), std::out_of_range);
  // All three handlers have to return the same type, since when() deduces a single return type
  // from them; the error state picks 2.
  EXPECT_EQ(failed.when([](const std::string&) { return 1; }, [](std::exception_ptr, const std::string&) { return 2; },
                        [] { return 3; }),
            2);
}

}  // namespace
}  // namespace kestrova::app::reactive
