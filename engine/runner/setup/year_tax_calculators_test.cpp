#include "engine/runner/setup/year_tax_calculators.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/tax/simple_flat_tax_calculator.h"

namespace kestrova::engine {
namespace {

TaxCalculatorPtr someCalculator() {
  return std::make_shared<const SimpleFlatTaxCalculator>();
}

TEST(YearTaxCalculatorMemoTest, FindsOnlyTheSameFactsAndKeepsNoMoreThanItsCapacity) {
  YearTaxCalculatorMemo memo(2);
  const TaxYearContextFacts facts{.year = 2030, .taxInflationFactor = 1.1};
  const TaxCalculatorPtr calculator = someCalculator();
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
TEST(YearTaxCalculatorMemosTest, LendsEachRunAtATimeAMemoOfItsOwn) {
  YearTaxCalculatorMemos memos;
  const TaxYearContextFacts facts{.year = 2030};
  const TaxCalculatorPtr calculator = someCalculator();
  {
    const YearTaxCalculatorMemos::Lease first = memos.lend();
    const YearTaxCalculatorMemos::Lease second = memos.lend();
    EXPECT_NE(&first.memo(), &second.memo());
    first.memo().keep(facts, calculator);
    second.memo().keep(facts, calculator);
  }
  const YearTaxCalculatorMemos::Lease later = memos.lend();
  EXPECT_EQ(later.memo().find(facts), calculator);
}

}  // namespace
}  // namespace kestrova::engine
