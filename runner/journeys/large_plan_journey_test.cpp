// A plan far larger than anything the app's screens make, stored before outside plans were
// bounded, must not keep the app from starting, in no more memory than a laptop has free.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoro/QCoroTask>
#include <memory>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/expense.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

const QString planName = QStringLiteral("Every receipt");

// `base` with 20,000 more monthly expenses of $12 a year: 9.6 million events over 40 years.
engine::FinancialPlanPtr withTwentyThousandExpenses(const engine::FinancialPlan& base) {
  std::vector<engine::ExpensePtr> expenses = base.expenses;
  for (int i = 0; i < 20'000; ++i) {
    const std::string id = "receipt-" + std::to_string(i);
    expenses.push_back(std::make_shared<const engine::Expense>(
        engine::ExpenseParams{.flow = {.id = id, .name = "Receipt " + std::to_string(i), .annualAmount = 12}}));
  }
  return std::make_shared<const engine::FinancialPlan>(
      base.copyWith({.id = "every-receipt", .name = planName.toStdString(), .expenses = std::move(expenses)}));
}

// From now on this process, which runs the program, gets at most `bytes` of address space.
void limitAddressSpace(rlim_t bytes) {
  const rlimit limit{.rlim_cur = bytes, .rlim_max = bytes};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

TEST(LargePlanJourney, AStartInSixGibibytesReachesTheShellAndThePlanOfTwentyThousandExpensesIsDeleted) {
  Journey user(journeyDesktop());
  user.start();
  // A household with members and a state and three plans, which the app projects at every start.
  importExampleHousehold(user);
  const auto plans = user.state().read(app::plansProvider);
  ASSERT_TRUE(plans.hasValue());
  ASSERT_FALSE(plans.value().empty());
  // No screen adds 20,000 items: the plan goes in as a plan stored by an older version would.
  QCoro::Task<engine::FinancialPlanPtr> stored =
      user.state().notifier(app::plansProvider)->create(withTwentyThousandExpenses(*plans.value().front()));
  planTile(user, planName);
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  limitAddressSpace(rlim_t{6} << 30);
  user.restart();
  planTile(user, planName);
  // The start projects every plan for the Dashboard: this one fails at once, naming the bound.
  const auto projection = [&] { return user.state().read(app::simulationProvider(std::string("every-receipt"))); };
  user.waitUntil([&] { return projection().hasError(); }, QStringLiteral("the large plan's projection to fail"));
  try {
    std::rethrow_exception(projection().error());
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Plan \"every-receipt\" has more than 5000 incomes and expenses to project.");
  }
  choosePlanAction(user, planName, QStringLiteral("Delete"));
  user.waitFor(QStringLiteral("Delete \"Every receipt\"? This cannot be undone."));
  user.press(QStringLiteral("Delete"));
  user.waitUntil([&] { return user.top() == &user.window() && !listsPlan(user, planName); },
                 QStringLiteral("the deleted plan to leave the sidebar"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
