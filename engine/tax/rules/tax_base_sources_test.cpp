/*
 * Checks the lookup of configuration keys in both directions and the exact error for keys that are
 * not in the table. Each of the four enumerations has one successful and one failing lookup at
 * least, so a function wired to the wrong table or error text would show up.
 */
#include "engine/tax/rules/tax_base_sources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(TaxBaseSourcesTest, ConfigKeysReadBackToTheirValues) {
  EXPECT_EQ(taxBaseSourceFromConfigKey("preferential_income_only"), TaxBaseSource::preferentialIncomeOnly);
  EXPECT_EQ(jsonName(TaxBaseSource::ordinaryPlusPreferential), "ordinary_plus_preferential");
  EXPECT_EQ(localTaxBaseSourceFromConfigKey("earned_income_after_payroll_deferrals"),
            LocalTaxBaseSource::earnedIncomeAfterPayrollDeferrals);
  // "federal_agi" is a key of the state table too; here it must give the local enumeration's
  // value.
  EXPECT_EQ(localTaxBaseSourceFromConfigKey("federal_agi"), LocalTaxBaseSource::federalAgi);
  EXPECT_EQ(taxIncomeClassReportingFromConfigKey("preferential"), TaxIncomeClassReporting::preferential);
  EXPECT_EQ(stateCapitalLossOffsetBaseFromConfigKey("interest_and_dividends"),
            StateCapitalLossOffsetBase::interestAndDividends);
  EXPECT_EQ(jsonName(StateCapitalLossOffsetBase::ordinaryIncome), "ordinary_income");
}

TEST(TaxBaseSourcesTest, UnknownKeysFailWithTheKeyQuoted) {
  // Keys are matched exactly: letter case and blanks count.
  EXPECT_THAT([] { taxBaseSourceFromConfigKey("Federal_agi"); },
              ThrowsMessage<FormatError>(StrEq("Unsupported starting_base \"Federal_agi\"")));
  // This key is valid for a state pipeline but not for a local one, so the two tables must stay
  // separate.
  EXPECT_THAT([] { localTaxBaseSourceFromConfigKey("federal_taxable_income"); },
              ThrowsMessage<FormatError>(StrEq("Unsupported local_pipeline starting_base \"federal_taxable_income\"")));
  // The leading blank stays in the message, which shows that the key is not trimmed.
  EXPECT_THAT([] { taxIncomeClassReportingFromConfigKey(" separate"); },
              ThrowsMessage<FormatError>(StrEq("Unsupported income class reporting \" separate\"")));
  EXPECT_THAT([] { stateCapitalLossOffsetBaseFromConfigKey(""); },
              ThrowsMessage<FormatError>(StrEq("Unsupported state_capital_loss.deductible_against \"\"")));
}

}  // namespace
}  // namespace kestrova::engine
