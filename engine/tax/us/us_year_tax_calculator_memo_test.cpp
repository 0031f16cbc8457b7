#include "engine/tax/us/us_year_tax_calculator_memo.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

// A calculator on an empty folder: the memo never asks it for packs.
std::shared_ptr<const UsTaxRulePackCalculator> someCalculator() {
  static const TempRulePackFolder folder;
  return std::make_shared<const UsTaxRulePackCalculator>(TaxContext(TaxFilingStatus::single, TaxResidency{"US"}),
                                                         TaxRulePackRepository(folder.path()));
}

TEST(UsYearTaxCalculatorMemoTest, FindsOnlyTheSameFactsAndKeepsNoMoreThanItsCapacity) {
  UsYearTaxCalculatorMemo memo(2);
  const TaxYearContextFacts facts{.year = 2030, .taxInflationFactor = 1.1};
  const std::shared_ptr<const UsTaxRulePackCalculator> calculator = someCalculator();
  memo.keep(facts, calculator);
  EXPECT_EQ(memo.find(facts), calculator);
  EXPECT_EQ(memo.find({.year = 2031, .taxInflationFactor = 1.1}), nullptr);
  EXPECT_EQ(memo.find({.year = 2030, .taxInflationFactor = 1.2}), nullptr);
  memo.keep({.year = 2031}, someCalculator());
  memo.keep({.year = 2032}, someCalculator());
  EXPECT_NE(memo.find({.year = 2031}), nullptr);
  EXPECT_EQ(memo.find({.year = 2032}), nullptr);
}

// Two runs at once never share a memo, whose calculators' caches grow as they are used; a later
// run takes a memo back with what the earlier runs kept.
TEST(UsYearTaxCalculatorMemosTest, LendsEachRunAtATimeAMemoOfItsOwn) {
  UsYearTaxCalculatorMemos memos;
  const TaxYearContextFacts facts{.year = 2030};
  const std::shared_ptr<const UsTaxRulePackCalculator> calculator = someCalculator();
  {
    const UsYearTaxCalculatorMemos::Lease first = memos.lend();
    const UsYearTaxCalculatorMemos::Lease second = memos.lend();
    EXPECT_NE(&first.memo(), &second.memo());
    first.memo().keep(facts, calculator);
    second.memo().keep(facts, calculator);
  }
  const UsYearTaxCalculatorMemos::Lease later = memos.lend();
  EXPECT_EQ(later.memo().find(facts), calculator);
}

}  // namespace
}  // namespace kestrova::engine
