/*
 * Checks the flat tax along both of its routes: calculate(), which sums a year's entities, and
 * quoteSettlement() followed by settlementEntities(), which price a trial on the year's summed
 * records. Both must count the same kinds of income, charge 10 % and give one expense, or none
 * when nothing is left to tax. The expected figures are small enough to add up by hand.
 */
#include "engine/tax/simple_flat_tax_calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// Its year ends the expense's id and name, and the expense must start at exactly this moment.
const DateTime kTaxTime = DateTime::utc(2030, 12, 31, 23, 59, 59, 888);

EntityPtr basic(BasicEntity entity) {
  return std::make_shared<const BasicEntity>(std::move(entity));
}

// Only the value matters to the tax; the id doubles as the name.
EntityPtr income(const std::string& id, IncomeType type, double value) {
  return std::make_shared<const Income>(IncomeParams{.flow = {.id = id, .name = id, .value = value}, .type = type});
}

// 1,000 of interest and 500 of dividends make 1,500, taxed 150. The growth is left out because its
// id lacks "_capital_gain_from_sale", and cash is not income.
TEST(SimpleFlatTaxCalculatorTest, ChargesTenPercentOfRealisedIncomeInOneYearlyExpense) {
  const std::vector<EntityPtr> entities{
      basic(BasicEntity::interest("acct_interest", "Interest", 1000)),
      basic(BasicEntity::dividend("acct_dividend", "Dividend", 500)),
      basic(BasicEntity::capitalGain("acct_stock_0_capital_gain_2030", "Growth", 10000)),
      basic(BasicEntity::cash("acct_cash", "Cash", 7000)),
  };
  const std::vector<EntityPtr> taxes = SimpleFlatTaxCalculator::shared()->calculate(kTaxTime, entities);

  ASSERT_EQ(taxes.size(), 1u);
  const auto* tax = dynCast<Expense>(taxes[0].get());
  ASSERT_NE(tax, nullptr);
  EXPECT_EQ(tax->id, "tax_flat_10_2030");
  EXPECT_EQ(tax->name, "Flat Tax 10% for 2030");
  EXPECT_DOUBLE_EQ(tax->value, 150);
  EXPECT_DOUBLE_EQ(tax->annualAmount, 150);
  EXPECT_EQ(tax->type, ExpenseType::customExpense);
  EXPECT_EQ(tax->frequency(), Frequency::annual);
  EXPECT_EQ(tax->startDate, kTaxTime);
  EXPECT_EQ(tax->generatedFrom, nullptr);
}

// The sale's 2,000 and the salary's 3,000 count, less the custom loss of 1,000: 4,000, taxed 400.
// The inheritance and the child support are income too, but of types that are not taxable.
TEST(SimpleFlatTaxCalculatorTest, CountsRealisedGainsAndTaxableIncomesOnly) {
  const std::vector<EntityPtr> entities{
      basic(BasicEntity::capitalGain("h_capital_gain_from_sale_long_term", "Sale", 2000)),
      income("salary", IncomeType::salary, 3000),
      income("estate", IncomeType::inheritance, 50000),
      income("support", IncomeType::childSupport, 8000),
      income("loss", IncomeType::customIncome, -1000),
  };
  const std::vector<EntityPtr> taxes = SimpleFlatTaxCalculator::shared()->calculate(kTaxTime, entities);

  ASSERT_EQ(taxes.size(), 1u);
  EXPECT_DOUBLE_EQ(taxes[0]->value, 400);
}

// Covers no entities at all, a sum of exactly zero (500 - 500) and a negative sum; zero belongs to
// the untaxed side.
TEST(SimpleFlatTaxCalculatorTest, NothingToTaxGivesNoExpense) {
  const SimpleFlatTaxCalculator& calculator = *SimpleFlatTaxCalculator::shared();
  EXPECT_TRUE(calculator.calculate(kTaxTime, {}).empty());
  EXPECT_TRUE(calculator
                  .calculate(kTaxTime, {income("salary", IncomeType::salary, 500),
                                        basic(BasicEntity::interest("i", "Interest", -500))})
                  .empty());
  EXPECT_TRUE(calculator.calculate(kTaxTime, {basic(BasicEntity::dividend("d", "Dividend", -1))}).empty());
}

TEST(SimpleFlatTaxCalculatorTest, IsOneSharedInstance) {
  EXPECT_EQ(SimpleFlatTaxCalculator::shared().get(), SimpleFlatTaxCalculator::shared().get());
}

// Asked through the base class, as a caller holding any calculator would; null is the answer for
// no limits.
TEST(SimpleFlatTaxCalculatorTest, GivesNoRetirementContributionLimits) {
  const TaxCalculator& calculator = *SimpleFlatTaxCalculator::shared();
  EXPECT_EQ(calculator.contributionLimits(), nullptr);
}

// Builds one year's sum from a single record. An income also needs its type in the metadata, here
// always salary, which is taxable; the other kinds are judged without one.
TaxableSum looseSumOf(EntityType type, std::string id, double amount, TaxTreatment treatment = TaxTreatment::taxable) {
  const TaxableRecord record{.id = std::move(id),
                             .name = "record",
                             .amount = amount,
                             .entityType = type,
                             .taxTreatment = treatment,
                             .time = kTaxTime,
                             .metadata = type == EntityType::income ? Json{{"incomeType", "salary"}} : Json::object()};
  return TaxableSum(TaxableFlow::of(record), nullptr, kTaxTime, std::nullopt);
}

// A settlement's trial is priced on the year's counting sums and on what the trial adds that is
// taxed: a draw or a gain of a cent or less is not.
TEST(SimpleFlatTaxCalculatorTest, PricesASettlementsTrialOnTheYearsSumsAndWhatTheTrialAdds) {
  // Only the job and the dividend count, 1,200 together. The gain's id is not that of a sale, and
  // the last income is tax-deferred.
  const std::vector<TaxableSum> loose{
      looseSumOf(EntityType::income, "job", 1000),
      looseSumOf(EntityType::dividend, "fund_dividend", 200),
      looseSumOf(EntityType::capitalGain, "fund_capital_gain_2030", 500),
      looseSumOf(EntityType::income, "ira_job", 300, TaxTreatment::taxDeferred),
  };
  const TaxYearRecords records{.looseSums = loose};
  const SimpleFlatTaxCalculator& flat = *SimpleFlatTaxCalculator::shared();
  const struct {
    const char* name;
    TaxSettlementInput input;
    double liability;
  } cases[] = {
      {"the records alone", {}, 120},  // 10 % of 1,000 + 200
      {"extra income, a loss and crumbs",
       {.additionalOrdinaryIncome = 100, .fundingOrdinaryIncome = 0.005, .shortTermGain = -50, .longTermGain = 0.004},
       125},                                                                           // 10 % of 1,200 + 100 - 50
      {"a draw and a gain", {.fundingOrdinaryIncome = 400, .longTermGain = 80}, 168},  // 10 % of 1,200 + 480
      {"a loss above the income", {.shortTermGain = -1500}, 0},
  };
  // Shared by all the cases on purpose: the first quote stores the records' 1,200 here and the
  // later ones start from it. A trial's additions must stay out of it, or each case would raise or
  // lower the next.
  TaxYearRecordsMemory memory;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TaxSettlementQuote quote =
        flat.quoteSettlement({.records = records, .memory = memory, .input = c.input, .time = kTaxTime});

    EXPECT_NEAR(quote.totalLiability, c.liability, 1e-9);
    // The entities are built from the quote alone, so the expense must carry the liability just
    // quoted. In the last case 1,200 - 1,500 is below zero, the liability is 0 and no expense
    // follows.
    const std::vector<EntityPtr> taxes = flat.settlementEntities(quote, kTaxTime, false);
    ASSERT_EQ(taxes.size(), c.liability > 0 ? 1u : 0u);
    if (!taxes.empty()) {
      EXPECT_EQ(taxes[0]->id, "tax_flat_10_2030");
      EXPECT_NEAR(taxes[0]->value, c.liability, 1e-9);
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
