/*
 * Checks the error panel through the object names of its label and button, and the failure report
 * through the text it returns. The report remembers earlier calls, so the order of the
 * expectations in its test matters.
 */
#include "ui/controls/app_error_state.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace kestrova::ui {
namespace {

TEST(AppErrorStateTest, DefaultOrGivenMessageAndRetry) {
  int retries = 0;
  AppErrorState plain("load plans", std::nullopt, [&] { ++retries; });
  EXPECT_EQ(plain.findChild<QLabel*>("app-error-message")->text(), "Unable to load plans. Please try again.");
  plain.findChild<QPushButton*>("app-error-retry")->click();
  EXPECT_EQ(retries, 1);
  // A null retry is enough here, as this panel's button is not clicked.
  AppErrorState given("unlock saved data", QString("Kestrova couldn't unlock your saved data."), nullptr);
  EXPECT_EQ(given.findChild<QLabel*>("app-error-message")->text(), "Kestrova couldn't unlock your saved data.");
}

// Release builds print the error's type and context only, and a failure repainted again prints nothing.
TEST(AppErrorStateTest, FriendlyErrorPrintsOncePerDistinctFailure) {
  EXPECT_EQ(friendlyErrorReport("StateError", "dashboard", "balance of Jane's IRA", false), "StateError in dashboard");
  EXPECT_EQ(friendlyErrorReport("StateError", "dashboard", "balance of Jane's IRA", false), "");
  // Other details do not make a failure distinct: the same type and context stay silent, while a
  // new type below is printed.
  EXPECT_EQ(friendlyErrorReport("StateError", "dashboard", "another detail", false), "");
  EXPECT_EQ(friendlyErrorReport("RangeError", "dashboard", "x", false), "RangeError in dashboard");
  EXPECT_EQ(friendlyErrorReport("StateError", "history", "row 3", true), "StateError in history: row 3");
}

}  // namespace
}  // namespace kestrova::ui
