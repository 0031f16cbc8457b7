#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services/app_error_log.h"

// The widget tests are registered to run offscreen, in UTC and with the error log off; a test that
// started without them would write the user's own error log and read the machine's zone.
TEST(WidgetTestEnvironmentTest, TestsRunOffscreenInUtcWithTheAppErrorLogOff) {
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
  EXPECT_STREQ(std::getenv("TZ"), "UTC");
  EXPECT_NE(std::getenv(kestrova::app::testRunEnvironmentVariable), nullptr);
}
