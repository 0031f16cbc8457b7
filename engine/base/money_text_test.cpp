/*
 * Checks amounts as whole texts, so rounding, grouping and sign are tested together, and then the
 * grouping alone on bare digit strings.
 */
#include "engine/base/money_text.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(MoneyTextTest, GroupsThousandsAndKeepsTheSignOfNegatives) {
  struct Case {
    double amount;
    const char* text;
  };
  // 999.999 and 999.994 lie on either side of the rounding that needs a fourth whole digit; 0.125
  // is an exact tie.
  const Case cases[] = {
      {100000, "100,000.00"}, {1000, "1,000.00"},
      {999.999, "1,000.00"},  {999.994, "999.99"},
      {-42, "-42.00"},        {-0.001, "-0.00"},
      {-0.0, "-0.00"},        {0, "0.00"},
      {0.125, "0.13"},        {1234567.891, "1,234,567.89"},
      {-1234.5, "-1,234.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(moneyText(c.amount), c.text) << c.amount;
}

TEST(MoneyTextTest, GroupsAnyDigitsFromTheRight) {
  EXPECT_EQ(groupThousands(""), "");
  EXPECT_EQ(groupThousands("123"), "123");
  EXPECT_EQ(groupThousands("1234"), "1,234");
  EXPECT_EQ(groupThousands("1234567"), "1,234,567");
  EXPECT_EQ(groupThousands("00012"), "00,012");
}

}  // namespace
}  // namespace kestrova::engine
