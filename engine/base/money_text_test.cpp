#include "engine/base/money_text.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(MoneyTextTest, GroupsThousandsAndKeepsTheSignOfNegatives) {
  struct Case {
    double amount;
    const char* text;
  };
  const Case cases[] = {
      {100000, "100,000.00"}, {1000, "1,000.00"},   {999.999, "1,000.00"}, {999.994, "999.99"},
      {-42, "-42.00"},        {-0.001, "-0.00"},    {-0.0, "-0.00"},       {0, "0.00"},
      {0.125, "0.13"},        {1234567.891, "1,234,567.89"},              {-1234.5, "-1,234.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(moneyText(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace kestrova::engine
