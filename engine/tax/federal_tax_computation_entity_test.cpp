#include "engine/tax/federal_tax_computation_entity.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/state/casting.h"
#include "engine/state/expense.h"

namespace kestrova::engine {
namespace {

// The computation travels among the year's tax expenses and reports the expense type, yet must
// never be read as an Expense: its figures are not an amount owed.
TEST(FederalTaxComputationEntityTest, IsAnExpenseByTypeButNotByClass) {
  const EntityPtr computation = std::make_shared<const FederalTaxComputationEntity>(
      TaxFilingStatus::single, 2026, DateTime::utc(2026, 12, 31), FederalTaxComputationFields{.federalAgi = 1});
  EXPECT_EQ(computation->entityType(), EntityType::expense);
  EXPECT_EQ(computation->kind(), EntityKind::federalTaxComputation);
  EXPECT_FALSE(isa<Expense>(*computation));
  EXPECT_FALSE(isa<FlowEntity>(*computation));
  EXPECT_EQ(dynCast<Expense>(computation), nullptr);

  const auto federal = dynCast<FederalTaxComputationEntity>(computation);
  ASSERT_NE(federal, nullptr);
  EXPECT_EQ(federal->fields.federalAgi, 1);
  EXPECT_TRUE(isa<FederalTaxComputationEntity>(*federal->copyWith(std::nullopt, std::nullopt).clone()));

  const EntityPtr expense =
      std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "usa_federal_income_tax_single_2026"}});
  EXPECT_FALSE(isa<FederalTaxComputationEntity>(*expense));
}

// The id names the filing status by its key and the year in full; the name gives only the year.
TEST(FederalTaxComputationEntityTest, IdAndNameGiveTheFilingStatusAndYear) {
  struct Case {
    TaxFilingStatus status;
    int64_t year;
    const char* id;
    const char* name;
  };
  const Case cases[] = {
      {TaxFilingStatus::single, 2026, "usa_federal_tax_computation_single_2026", "Federal Tax Computation 2026"},
      {TaxFilingStatus::marriedFilingJointly, 2031, "usa_federal_tax_computation_married_filing_jointly_2031",
       "Federal Tax Computation 2031"},
      {TaxFilingStatus::headOfHousehold, 987, "usa_federal_tax_computation_head_of_household_987",
       "Federal Tax Computation 987"},
      {TaxFilingStatus::single, 12345, "usa_federal_tax_computation_single_12345", "Federal Tax Computation 12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const FederalTaxComputationEntity computation(c.status, c.year, DateTime::utc(2026, 12, 31), {});
    EXPECT_EQ(computation.id, c.id);
    EXPECT_EQ(computation.name, c.name);
  }
}

}  // namespace
}  // namespace kestrova::engine
