/*
 * Checks that the kind stored in an entity or account agrees with every cast built on it. A table
 * with one row per kind of entity drives the first two tests, which compare isa and dynCast with
 * the expected flags. The other two cover the throwing cast and the account hierarchy. Objects are
 * viewed through a base reference or pointer first, so that the answer comes from classof at run
 * time.
 */
#include "engine/state/casting.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/debt.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

// One entity of each concrete class and the classes it is. A kind set by the wrong constructor,
// or a classof that answers for a sibling, shows as one wrong row.
struct EntityCase {
  // Shown by SCOPED_TRACE, so that a failure inside the loops names its row.
  const char* label;
  EntityKind kind;
  bool basic, flow, income, expense, asset, debt;
  EntityPtr entity;
};

// Builds fresh entities on each call, so the returned vector is their only owner; the use_count
// check in DynCastGivesTheSameObjectOrNull relies on this. A new concrete entity class needs a row
// here to be covered.
std::vector<EntityCase> entityCases() {
  const DateTime opened = DateTime::utc(2024, 1, 1);
  return {
      // label, kind, then: basic, flow, income, expense, asset, debt
      {"cash", EntityKind::basic, true, false, false, false, false, false,
       std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1))},
      {"dividend", EntityKind::basic, true, false, false, false, false, false,
       std::make_shared<const BasicEntity>(BasicEntity::dividend("d", "Dividend", 1))},
      {"income", EntityKind::income, false, true, true, false, false, false,
       std::make_shared<const Income>(IncomeParams{.flow = {.id = "i", .name = "Pay"}})},
      {"expense", EntityKind::expense, false, true, false, true, false, false,
       std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "e", .name = "Rent"}})},
      {"asset", EntityKind::asset, false, false, false, false, true, false,
       std::make_shared<const Asset>(AssetParams{.id = "a", .name = "Car", .purchaseDate = opened})},
      {"debt", EntityKind::debt, false, false, false, false, false, true,
       std::make_shared<const Debt>(DebtParams{.id = "l", .name = "Loan", .originationDate = opened})},
  };
}

TEST(EntityCastingTest, EachEntityIsItsOwnClassAndItsBasesOnly) {
  for (const auto& c : entityCases()) {
    SCOPED_TRACE(c.label);
    const Entity& entity = *c.entity;
    EXPECT_EQ(entity.kind(), c.kind);
    EXPECT_EQ(isa<BasicEntity>(entity), c.basic);
    // FlowEntity is a grouping base, so two kinds must answer to it: the income and the expense
    // rows.
    EXPECT_EQ(isa<FlowEntity>(entity), c.flow);
    EXPECT_EQ(isa<Income>(entity), c.income);
    EXPECT_EQ(isa<Expense>(entity), c.expense);
    EXPECT_EQ(isa<Asset>(entity), c.asset);
    EXPECT_EQ(isa<Debt>(entity), c.debt);
    // A copy keeps the kind of what it copies.
    EXPECT_EQ(entity.clone()->kind(), c.kind);
  }
}

TEST(EntityCastingTest, DynCastGivesTheSameObjectOrNull) {
  // Iterating by reference matters: a copied row would hold a second owner and raise the counts
  // checked below.
  for (const auto& c : entityCases()) {
    SCOPED_TRACE(c.label);
    const Entity* raw = c.entity.get();
    // Comparing addresses shows that the result is the very object passed in, not merely an equal
    // one.
    EXPECT_EQ(dynCast<Income>(raw), c.income ? raw : nullptr);
    EXPECT_EQ(dynCast<FlowEntity>(raw), c.flow ? raw : nullptr);
    EXPECT_EQ(dynCast<BasicEntity>(raw), c.basic ? raw : nullptr);

    const std::shared_ptr<const Expense> shared = dynCast<Expense>(c.entity);
    EXPECT_EQ(shared.get(), c.expense ? raw : nullptr);
    // The cast shares the owner rather than copying the entity.
    EXPECT_EQ(c.entity.use_count(), c.expense ? 2 : 1);
  }
  // The static_cast gives the template a source type to deduce, which a bare nullptr lacks. The
  // next line checks the shared_ptr overload with an empty pointer.
  EXPECT_EQ(dynCast<Income>(static_cast<const Entity*>(nullptr)), nullptr);
  EXPECT_EQ(dynCast<Income>(EntityPtr()), nullptr);
}

TEST(EntityCastingTest, CastThrowsOnTheWrongClass) {
  const BasicEntity cash = BasicEntity::cash("c", "Cash", 1);
  // The cast to Income must start from Entity: Income does not derive from BasicEntity, so
  // KindCastable would reject it at compile time.
  const Entity& entity = cash;
  EXPECT_EQ(&cast<BasicEntity>(entity), &cash);
  EXPECT_THROW(cast<Income>(entity), std::bad_cast);
}

TEST(AccountCastingTest, SavingAndSummaryAccountsAreToldApart) {
  const SavingAccount saving("s", "Savings", 100);
  const InvestmentSummaryAccount summary({.allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                          .id = "b",
                                          .name = "Brokerage",
                                          .totalBalance = 100});
  // Base references are needed because the two account classes are siblings, and a cast straight
  // from one to the other would not compile.
  const InvestmentAccount& savingBase = saving;
  const InvestmentAccount& summaryBase = summary;

  EXPECT_EQ(savingBase.kind(), AccountKind::saving);
  EXPECT_TRUE(isa<SavingAccount>(savingBase));
  EXPECT_FALSE(isa<InvestmentSummaryAccount>(savingBase));
  EXPECT_EQ(dynCast<SavingAccount>(&savingBase), &saving);

  EXPECT_EQ(summaryBase.kind(), AccountKind::investmentSummary);
  EXPECT_TRUE(isa<InvestmentSummaryAccount>(summaryBase));
  EXPECT_FALSE(isa<SavingAccount>(summaryBase));
  EXPECT_EQ(dynCast<SavingAccount>(&summaryBase), nullptr);
  // A saving account made with another account type is still a saving account.
  EXPECT_TRUE(isa<SavingAccount>(SavingAccount::withType(InvestmentAccountType::rothIRA, "r", "Roth", {}, 1)));
}

}  // namespace
}  // namespace kestrova::engine
