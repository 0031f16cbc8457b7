/*
 * Pins down the order of plans, the subtitle wording and the checklist behind the dashboard. Plans
 * come from the engine's test support, while progress and actions are filled in by hand, so
 * neither a page nor a provider is needed. The checklist is checked twice over: once for titles
 * and statuses, once for the action wired to each step.
 */
#include "ui/pages/dashboard/dashboard_overview.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::ui {
namespace {

using Status = CoreLoopGuidanceStatus;

// The end year is always 20 years after the start, so in these tests plans differ in id and in the
// years they cover.
engine::FinancialPlanPtr planStarting(const char* id, int64_t year) {
  return std::make_shared<const engine::FinancialPlan>(engine::testing::planOf(year, year + 20, {{"id", id}}));
}

TEST(DashboardOverviewTest, LatestStartComesFirstAndTiesKeepTheirOrder) {
  // Two pairs share a start year and arrive interleaved. The 2026 pair must come first as b, d and
  // the 2024 pair after it as a, c, which shows both the descending order and the stability of the
  // sort.
  const std::vector<engine::FinancialPlanPtr> sorted = plansByStartDate(
      {planStarting("a", 2024), planStarting("b", 2026), planStarting("c", 2024), planStarting("d", 2026)});
  std::vector<std::string> ids;
  for (const auto& plan : sorted) ids.push_back(plan->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(DashboardOverviewTest, SubtitleNamesTheFocusPlan) {
  EXPECT_EQ(dashboardSubtitle(1, "Retirement"), "Retirement is ready to explore.");
  // The count changes only the sentence in front; the sentence about the focus plan is the same in
  // both forms.
  EXPECT_EQ(dashboardSubtitle(3, "Base"), "3 scenarios of the same finances. Base is ready to explore.");
}

// Reduces the checklist to title and status, so that a failure shows the two things under test and
// not icons or descriptions.
std::vector<std::pair<QString, Status>> stepsOf(const DashboardProgress& progress) {
  std::vector<std::pair<QString, Status>> steps;
  // The actions are left empty here, so the items may be inspected but their action must not be
  // called: an empty std::function throws when invoked.
  for (const CoreLoopGuidanceItem& item : dashboardGuidanceItems(progress, {})) {
    steps.emplace_back(item.title, item.status);
  }
  return steps;
}

TEST(DashboardOverviewTest, ChecklistAsksForUsersUntilTheTaxProfileIsComplete) {
  // Default progress has every flag false, which gives all six steps, with Projection the only one
  // at attention.
  EXPECT_EQ(stepsOf({}), (std::vector<std::pair<QString, Status>>{{"Users info", Status::todo},
                                                                  {"Current Financials", Status::todo},
                                                                  {"Plan Inputs", Status::todo},
                                                                  {"Projection", Status::attention},
                                                                  {"Simulation", Status::todo},
                                                                  {"Get an answer", Status::todo}}));
  // With the tax profile complete the first step is gone, not marked done, so five steps remain.
  EXPECT_EQ(stepsOf({.taxProfileComplete = true,
                     .hasCurrentFinancials = true,
                     .focusHasInputs = true,
                     .focusProjectionLasts = true,
                     .focusSimulated = true,
                     .focusAnswered = true}),
            (std::vector<std::pair<QString, Status>>{{"Current Financials", Status::done},
                                                     {"Plan Inputs", Status::done},
                                                     {"Projection", Status::done},
                                                     {"Simulation", Status::done},
                                                     {"Get an answer", Status::done}}));
}

TEST(DashboardOverviewTest, EachStepRunsItsOwnAction) {
  std::vector<std::string> ran;
  // Builds one callback for each name. The name pointer is copied and points to a literal, while
  // ran is held by reference and must outlive the callbacks.
  const auto record = [&ran](const char* name) { return [&ran, name] { ran.push_back(name); }; };
  const DashboardStepActions actions{.openSettings = record("settings"),
                                     .openCurrentFinancials = record("financials"),
                                     .openCashFlow = record("cashFlow"),
                                     .openProjection = record("projection"),
                                     .openSimulation = record("simulation"),
                                     .askQuestion = record("ask")};
  // Default progress keeps "Users info" in the list, so the settings action is covered too.
  // Running the items in order means a swapped pair of actions shows up as a swapped pair of
  // names.
  for (const CoreLoopGuidanceItem& item : dashboardGuidanceItems({}, actions)) item.action();
  EXPECT_EQ(ran, (std::vector<std::string>{"settings", "financials", "cashFlow", "projection", "simulation", "ask"}));
}

}  // namespace
}  // namespace kestrova::ui
