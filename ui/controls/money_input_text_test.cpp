#include "ui/controls/money_input_text.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(MoneyInputTextTest, RestingAndEditingForms) {
  struct Case {
    const char* plain;
    const char* resting;
    const char* editing;
  };
  const Case cases[] = {
      {"1234.5", "1,234.50", "1,234.5"},
      {"1234.50", "1,234.50", "1,234.50"},
      {"1234", "1,234", "1,234"},
      {"1234.00", "1,234", "1,234"},
      {"2500.00", "2,500", "2,500"},
      {"1234.", "1,234", "1,234."},
      {"", "", ""},
      {".", "", "."},
      {"0.5", "0.50", "0.5"},
      {"1000000", "1,000,000", "1,000,000"},
      {"$1,234.50", "1,234.50", "1,234.50"},
      // Past the cents a double holds: as typed, not 12,345,678,901,234,567,168.
      {"12345678901234567890.5", "12,345,678,901,234,567,890.5", "12,345,678,901,234,567,890.5"},
      {"1000000000000000000000000", "1,000,000,000,000,000,000,000,000", "1,000,000,000,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moneyRestingText(c.plain).toStdString(), c.resting) << c.plain;
    EXPECT_EQ(moneyEditingText(c.plain).toStdString(), c.editing) << c.plain;
  }
}

// The caret stays after the same digit when grouping commas come and go.
TEST(MoneyInputTextTest, CaretFollowsTheDigits) {
  struct Case {
    const char* before;
    int caret;
    const char* after;
    int expected;
  };
  const Case cases[] = {
      {"1,2345", 6, "12,345", 6},  // 5 typed at the end
      {"9999", 1, "9,999", 1},     // 9 typed before 999
      {"1,00", 4, "100", 3},       // last 0 of 1,000 deleted
      {"1,2a34", 4, "1,234", 3},   // a letter typed after the 2
      {"1,234", 0, "1,234", 0},
  };
  for (const Case& c : cases) {
    const int n = moneySemanticOffset(c.before, c.caret);
    EXPECT_EQ(moneySelectionOffset(c.after, n), c.expected) << c.before;
  }
  EXPECT_EQ(moneySelectionOffset("12", 5), 2);
}

}  // namespace
}  // namespace kestrova::ui
