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

}  // namespace
}  // namespace kestrova::engine
