/*
 * Checks that the table of paying years answers by the owner's last year, and only for the very
 * income object it was built with. The household's two members have different last years, so an
 * answer taken from the wrong owner shows. Each test numbers its incomes before building the
 * table, because the constructor takes its size and entries from the handles as they stand then.
 */
#include "engine/runner/income_paying_years.h"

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

TEST(IncomePayingYearsTest, EachNumberedIncomePaysThroughItsOwnersLongevityYear) {
  const IncomePtr ofA = salaryIncome("pay_a", "a");
  const IncomePtr ofB = salaryIncome("pay_b", "b");
  const IncomePtr unowned = salaryIncome("pay", std::nullopt);
  const IncomePtr ofStranger = salaryIncome("pay_x", "stranger");
  SetUpEntityHandles handles;
  for (const IncomePtr& income : {ofA, ofB, unowned, ofStranger}) handles.add(income);
  const IncomePayingYears years(handles, {ofA, ofB, unowned, ofStranger}, coupleLivingTo2050And2058());
  // The last year itself still pays, so 2050 is true for "a" and 2051 false, while "b" still pays
  // in 2051. An income without an owner outlasts both lives; one whose owner is not in the
  // household does not pay even in 2030.
  const struct {
    const IncomePtr& income;
    int64_t year;
    bool pays;
  } cases[] = {
      {ofA, 2050, true},  {ofA, 2051, false},    {ofB, 2051, true},
      {ofB, 2059, false}, {unowned, 2200, true}, {ofStranger, 2030, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(years.paysInYear(*handles.find(c.income->id), *c.income, c.year), c.pays)
        << c.income->id << " " << c.year;
  }
}

// An income the table does not hold under the number, such as another income of the same id, is
// left to the lifecycle: its owner may be another. So is a number past the table.
TEST(IncomePayingYearsTest, OnlyTheVeryIncomeNumberedIsAnswered) {
  const IncomePtr ofA = salaryIncome("pay", "a");
  // "b" would still pay in 2051, so answering from the entry of "a" would be wrong.
  const IncomePtr sameIdOfB = salaryIncome("pay", "b");
  SetUpEntityHandles handles;
  handles.add(ofA);
  const IncomePayingYears years(handles, {ofA}, coupleLivingTo2050And2058());
  const EntityHandle handle = *handles.find("pay");
  // False is an answer from the table; none, as below, means that the lifecycle must be asked.
  EXPECT_EQ(years.paysInYear(handle, *ofA, 2051), false);
  EXPECT_EQ(years.paysInYear(handle, *sameIdOfB, 2051), std::nullopt);
  // The bounds check must turn this number away before any entry is read.
  EXPECT_EQ(years.paysInYear(handle + 1, *ofA, 2051), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
