#include "engine/runner/setup/set_up_incomes.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrova::engine {
namespace {

IncomePtr salaryIncome(std::string id, std::optional<std::string> ownerId) {
  return std::make_shared<Income>(IncomeParams{.flow = {.id = std::move(id),
                                                        .name = "Salary",
                                                        .annualAmount = 12000,
                                                        .frequency = Frequency::monthly,
                                                        .startDate = DateTime::utc(2025, 1, 1),
                                                        .ownerId = std::move(ownerId)},
                                               .type = IncomeType::salary});
}

// "a" lives to 1955 + 95 = 2050, "b" to 1963 + 95 = 2058.
HouseholdLifecycle coupleLivingTo2050And2058() {
  return HouseholdLifecycle(
      UserAccountContext{.users = {UserProfile{"a", std::nullopt, 1955, 1}, UserProfile{"b", std::nullopt, 1963, 1}},
                         .primaryUserId = "a"},
      PlanMilestones{});
}

TEST(SetUpIncomesTest, EachNumberedIncomePaysThroughItsOwnersLongevityYear) {
  const IncomePtr ofA = salaryIncome("pay_a", "a");
  const IncomePtr ofB = salaryIncome("pay_b", "b");
  const IncomePtr unowned = salaryIncome("pay", std::nullopt);
  const IncomePtr ofStranger = salaryIncome("pay_x", "stranger");
  EntityHandles handles;
  for (const IncomePtr& income : {ofA, ofB, unowned, ofStranger}) handles.add(income);
  const SetUpIncomes incomes(handles, {ofA, ofB, unowned, ofStranger}, coupleLivingTo2050And2058());
  const struct {
    const IncomePtr& income;
    int64_t year;
    bool pays;
  } cases[] = {
      {ofA, 2050, true},  {ofA, 2051, false},    {ofB, 2051, true},
      {ofB, 2059, false}, {unowned, 2200, true}, {ofStranger, 2030, false},
  };
  for (const auto& c : cases) {
    const SetUpIncomes::Entry* entry = incomes.find(*handles.find(c.income->id), *c.income);
    ASSERT_NE(entry, nullptr) << c.income->id;
    EXPECT_EQ(entry->paysIn(c.year), c.pays) << c.income->id << " " << c.year;
  }
}

// Each entry reports its own income's facts: the owner and the Social Security source of a salary
// are that income's, looked up in it.
TEST(SetUpIncomesTest, EachEntryHoldsTheFlowOfItsOwnIncome) {
  const IncomePtr ofA = salaryIncome("pay_a", "a");
  const IncomePtr ofB = salaryIncome("pay_b", "b");
  EntityHandles handles;
  handles.add(ofA);
  handles.add(ofB);
  const SetUpIncomes incomes(handles, {ofA, ofB}, coupleLivingTo2050And2058());
  for (const IncomePtr& income : {ofA, ofB}) {
    const TaxableFlow& flow = incomes.find(*handles.find(income->id), *income)->flow;
    EXPECT_EQ(flow.owner, *income->ownerId);
    EXPECT_EQ(flow.owner.data(), income->ownerId->data());
    EXPECT_EQ(flow.socialSecuritySource, income->id);
    EXPECT_EQ(flow.typeName, "salary");
    EXPECT_EQ(flow.amount, 0);
  }
}

// An income the table does not hold under the number, such as another income of the same id, is
// left to be worked out as it is paid: its owner may be another. So is a number past the table.
TEST(SetUpIncomesTest, OnlyTheVeryIncomeNumberedIsFound) {
  const IncomePtr ofA = salaryIncome("pay", "a");
  const IncomePtr sameIdOfB = salaryIncome("pay", "b");
  EntityHandles handles;
  handles.add(ofA);
  const SetUpIncomes incomes(handles, {ofA}, coupleLivingTo2050And2058());
  const EntityHandle handle = *handles.find("pay");
  ASSERT_NE(incomes.find(handle, *ofA), nullptr);
  EXPECT_FALSE(incomes.find(handle, *ofA)->paysIn(2051));
  EXPECT_EQ(incomes.find(handle, *sameIdOfB), nullptr);
  EXPECT_EQ(incomes.find(handle + 1, *ofA), nullptr);
}

}  // namespace
}  // namespace kestrova::engine
