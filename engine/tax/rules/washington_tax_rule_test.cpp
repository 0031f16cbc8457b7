/*
 * Checks that the Washington rule survives a round trip through JSON and that bad or missing keys
 * are refused with the exact message. Each test starts from the same valid object and changes only
 * what it is about, so a failure points at one key.
 */
#include "engine/tax/rules/washington_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Amounts are written with a decimal point because the round trip compares dumped text: a double
// dumps as 270000.0, while 270000 would be held and dumped as an integer. The years have no point
// for the same reason.
Json washington() {
  return Json::parse(R"({"capital_gain_deduction":270000.0,"deduction_year":2022,"capital_gain_rate":0.07,
      "additional_capital_gain_rate":0.029,"additional_capital_gain_threshold":1000000.0,
      "income_tax_start_year":2028,"income_tax_rate":0.099,"income_tax_deduction":1000000.0})");
}

TEST(WashingtonTaxRuleTest, RoundTripsWithYearsAsIntegers) {
  const WashingtonTaxRule rule = WashingtonTaxRule::fromJson(washington());
  EXPECT_EQ(rule.deductionYear, 2022);
  EXPECT_EQ(rule.incomeTaxStartYear, 2028);
  EXPECT_EQ(rule.toJson().dump(), washington().dump());

  // A rate may be written as an integer, unlike a year, which may not be written as a decimal; 1
  // is also the highest rate allowed.
  Json wholeRate = washington();
  wholeRate["capital_gain_rate"] = 1;
  EXPECT_EQ(WashingtonTaxRule::fromJson(wholeRate).capitalGainRate, 1.0);
}

TEST(WashingtonTaxRuleTest, Failures) {
  const struct {
    const char* key;
    const char* value;  // nullptr removes the key
    const char* message;
  } cases[] = {
      {"deduction_year", "2022.0", "washington_tax.deduction_year must be a calendar year"},
      {"deduction_year", "1899", "washington_tax.deduction_year must be a calendar year"},
      {"income_tax_start_year", "\"2028\"", "washington_tax.income_tax_start_year must be a calendar year"},
      {"income_tax_start_year", nullptr, "washington_tax.income_tax_start_year must be a calendar year"},
      {"capital_gain_rate", "1.01",
       "washington_tax.capital_gain_rate must be a finite nonnegative rate no greater than one"},
      {"income_tax_rate", "-0.1",
       "washington_tax.income_tax_rate must be a finite nonnegative rate no greater than one"},
      {"capital_gain_deduction", "-1", "washington_tax.capital_gain_deduction must be a finite nonnegative amount"},
      {"income_tax_deduction", nullptr, "washington_tax.income_tax_deduction must be a finite nonnegative amount"},
      {"additional_capital_gain_threshold", "null",
       "washington_tax.additional_capital_gain_threshold must be a finite nonnegative amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Json object = washington();
    // A null pointer takes the key out, while the text "null" below stores a JSON null; both must
    // be refused.
    if (c.value == nullptr) {
      object.erase(c.key);
    } else {
      object[c.key] = Json::parse(c.value);
    }
    EXPECT_THAT([&] { WashingtonTaxRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }

  // Keys are checked in the order of the table: the deduction before a bad year after it.
  Json twoBad = washington();
  twoBad.erase("capital_gain_deduction");
  // 1800 would fail by itself, so the message shows which of the two keys is read first.
  twoBad["deduction_year"] = 1800;
  EXPECT_THAT(
      [&] { WashingtonTaxRule::fromJson(twoBad); },
      ThrowsMessage<FormatError>(StrEq("washington_tax.capital_gain_deduction must be a finite nonnegative amount")));
}

}  // namespace
}  // namespace kestrova::engine
