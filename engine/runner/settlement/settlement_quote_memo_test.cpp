#include "engine/runner/settlement/settlement_quote_memo.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TaxSettlementQuote quoteOf(double liability) {
  return {.totalLiability = liability};
}

// A preview's trials one after another, as the settlement makes them: each new quote takes the
// place of the one under way, which is set aside by its input.
TEST(SettlementQuoteMemoTest, RecallsTheQuoteOfEachInputPricedBefore) {
  const TaxSettlementInput first{.fundingOrdinaryIncome = 1000};
  const TaxSettlementInput second{.fundingOrdinaryIncome = 1000, .longTermGain = 200};
  SettlementQuoteMemo memo;
  TaxSettlementQuote current;
  EXPECT_FALSE(memo.recall(first, current));

  memo.replace(current, first);
  current = quoteOf(100);
  EXPECT_EQ(memo.recall(first, current)->totalLiability, 100);  // the quote under way
  EXPECT_FALSE(memo.recall(second, current));

  memo.replace(current, second);
  current = quoteOf(250);
  ASSERT_TRUE(memo.recall(first, current));  // set aside; the quote under way goes aside too
  current = quoteOf(100);
  EXPECT_EQ(memo.recall(second, current)->totalLiability, 250);
  EXPECT_EQ(memo.recall(first, current)->totalLiability, 100);

  // A trial priced with a contribution is never recalled, and -0.0 is the input 0.0.
  const TaxSettlementInput withContribution{.fundingOrdinaryIncome = 500};
  memo.replace(current, std::nullopt);
  current = quoteOf(40);
  EXPECT_FALSE(memo.recall(withContribution, current));
  EXPECT_EQ(memo.recall({.fundingOrdinaryIncome = 1000, .shortTermGain = -0.0}, current)->totalLiability, 100);
}

}  // namespace
}  // namespace kestrova::engine
