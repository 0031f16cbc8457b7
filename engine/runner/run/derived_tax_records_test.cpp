/*
 * Checks how derived flows get their tax category and treatment, and what reaches the year's
 * records. The fixture holds a bank account, a Roth IRA and a taxable brokerage account, so the
 * same kind of flow can be tried under different accounts. One test goes through the
 * classification row by row; the other forwards flows and reads back the records of their year.
 */
#include "engine/runner/run/derived_tax_records.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"
#include "engine/state/debt.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

using testing::holding;
using T = InvestmentAccountType;
using C = PlanActionCategory;

class DerivedTaxRecordsTest : public ::testing::Test {
 protected:
  testing::TestRun runner_ = testing::makeTestRunner(
      {}, {testing::cashAccount("bank", 100)},
      {testing::summaryAccount("roth", T::rothIRA, {{EntityType::stock, 1.0}}, 400),
       testing::summaryAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000)});
  // Seeded from `runner_`, so it must stay declared after it.
  RunState state_ = testing::seededRunState(*runner_, false);

  EntityPtr held(const std::string& id) const { return entityById(state_.entities, id); }
};

TEST_F(DerivedTaxRecordsTest, CategoryAndTreatmentFollowKindAndAccount) {
  struct Row {
    EntityPtr entity;
    std::optional<C> category;
    TaxTreatment treatment;
  };
  const EntityPtr rothStock = held("roth_stock_0");
  const EntityPtr brokerageStock = held("brokerage_stock_0");
  const EntityPtr bankCash = held("bank_cash");
  // Builds a flow of 10 whose source is the given holding. The account is found through that
  // source or the id.
  const auto derived = [](EntityType type, const std::string& id, const EntityPtr& source) {
    return holding(type, id, 10, Frequency::quarterly, source);
  };
  // The pairs differ in one thing at a time. A dividend is tax-free in the Roth and taxable in the
  // brokerage account; a brokerage gain is tax-free until its id names a sale; a Roth gain stays
  // tax-free even then. Without an account the treatment is unknown but the category remains,
  // while cash and plain stock have neither.
  const Row rows[] = {
      {derived(EntityType::dividend, "roth_stock_0_dividend", rothStock), C::dividendPayout, TaxTreatment::taxFree},
      {derived(EntityType::dividend, "brokerage_stock_0_dividend", brokerageStock), C::dividendPayout,
       TaxTreatment::taxable},
      {derived(EntityType::interest, "bank_cash_interest", bankCash), C::interestAccrual, TaxTreatment::taxable},
      {derived(EntityType::interest, "roth_stock_0_interest", rothStock), C::interestAccrual, TaxTreatment::taxFree},
      {derived(EntityType::capitalGain, "brokerage_stock_0_capital_gain", brokerageStock), C::stockGrowth,
       TaxTreatment::taxFree},
      {derived(EntityType::capitalGain, "brokerage_stock_0_capital_gain_from_sale_1", brokerageStock), C::stockGrowth,
       TaxTreatment::taxable},
      {derived(EntityType::capitalGain, "roth_stock_0_capital_gain_from_sale_1", rothStock), C::stockGrowth,
       TaxTreatment::taxFree},
      {derived(EntityType::dividend, "loose_dividend", nullptr), C::dividendPayout, TaxTreatment::unknown},
      {derived(EntityType::cash, "brokerage_stock_0_cash_from_dividend", brokerageStock), std::nullopt,
       TaxTreatment::unknown},
      {brokerageStock, std::nullopt, TaxTreatment::unknown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entity->id);
    // The cast holds because the rows contain basic entities only; the debt is checked separately
    // below.
    EXPECT_EQ(taxCategoryForDerivedRecord(static_cast<const BasicEntity&>(*row.entity)), row.category);
    EXPECT_EQ(resolveTaxTreatmentForDerived(*runner_, *row.entity), row.treatment);
  }
  // The id resembles that of a Roth holding, yet the result is unknown, because the class of the
  // entity is tested before its account.
  const Debt loan(DebtParams{.id = "roth_stock_0_loan", .name = "Loan", .originationDate = testing::testRunStart});
  EXPECT_EQ(resolveTaxTreatmentForDerived(*runner_, loan), TaxTreatment::unknown);
}

TEST_F(DerivedTaxRecordsTest, ForwardsDerivedFlowsWhateverTheirTreatmentButNoHoldings) {
  const DateTime time = DateTime::utc(2026, 3, 31, 23, 59, 59, 555);
  const EntityPtr dividend =
      holding(EntityType::dividend, "roth_stock_0_dividend", 12, Frequency::quarterly, held("roth_stock_0"));
  forwardDerivedTaxRecord(*runner_, *dividend, time);
  // Cash paid out of a dividend has no category and is dropped, so the dividend is not counted a
  // second time as cash.
  forwardDerivedTaxRecord(*runner_, *holding(EntityType::cash, "brokerage_stock_0_cash_from_dividend", 5), time);
  forwardDerivedTaxRecord(*runner_, *holding(EntityType::dividend, "loose_dividend", 3), time);

  const std::vector<TaxableRecord> records = runner_->taxProcessorManager().forYear(2026).records();
  // Two of the three flows arrive. The 12 and the 3 are both dividends, but their treatments
  // differ, so they stay separate records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "roth_stock_0_dividend");
  EXPECT_EQ(records[0].name, "roth_stock_0_dividend");
  EXPECT_DOUBLE_EQ(records[0].amount, 12);
  EXPECT_EQ(records[0].entityType, EntityType::dividend);
  EXPECT_EQ(records[0].category, C::dividendPayout);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxFree);
  EXPECT_EQ(records[0].generatedFromId, "roth_stock_0");
  EXPECT_EQ(records[0].time, time);
  EXPECT_EQ(records[1].id, "loose_dividend");
  // No source was given, so the field stays unset rather than holding an empty id.
  EXPECT_EQ(records[1].generatedFromId, std::nullopt);
  // An unknown treatment does not keep the flow from being recorded.
  EXPECT_EQ(records[1].taxTreatment, TaxTreatment::unknown);
}

}  // namespace
}  // namespace kestrova::engine
