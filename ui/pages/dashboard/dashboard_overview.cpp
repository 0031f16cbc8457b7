/*
 * Derives what the dashboard shows as plain values: the order of the plans, the subtitle and the
 * planner checklist. The functions keep no state and touch no widgets, so the result depends on
 * the arguments alone. The checklist pairs progress flags with button actions, and its steps come
 * out in the order in which they are pushed.
 */
#include "ui/pages/dashboard/dashboard_overview.h"

#include <algorithm>

namespace kestrova::ui {
namespace {

using Status = CoreLoopGuidanceStatus;

Status doneOr(bool done, Status otherwise) {
  return done ? Status::done : otherwise;
}

}  // namespace

std::vector<engine::FinancialPlanPtr> plansByStartDate(std::vector<engine::FinancialPlanPtr> plans) {
  // A stable sort keeps plans with equal start dates in their incoming order; with a plain sort
  // their cards could swap places between calls.
  std::stable_sort(plans.begin(), plans.end(),
                   [](const engine::FinancialPlanPtr& a, const engine::FinancialPlanPtr& b) {
                     // Being after sorts first, which gives descending dates. Equal dates return
                     // false both ways, as a strict ordering requires.
                     return a->startDate.isAfter(b->startDate);
                   });
  return plans;
}

QString dashboardSubtitle(size_t planCount, const std::string& focusName) {
  const QString ready = QString::fromStdString(focusName) + QStringLiteral(" is ready to explore.");
  // Any count other than one takes the longer form, zero included.
  if (planCount == 1) return ready;
  return QString::number(planCount) + QStringLiteral(" scenarios of the same finances. ") + ready;
}

std::vector<CoreLoopGuidanceItem> dashboardGuidanceItems(const DashboardProgress& progress,
                                                         const DashboardStepActions& actions) {
  std::vector<CoreLoopGuidanceItem> items;
  // This is the one step that disappears when complete; the others stay and turn to done. The list
  // therefore has six items or five.
  if (!progress.taxProfileComplete) {
    items.push_back({QStringLiteral("Users info"), QStringLiteral("Users and state let taxes use the right rules."),
                     IconName::account, Status::todo, QStringLiteral("Open Settings"), actions.openSettings});
  }
  items.push_back({QStringLiteral("Current Financials"),
                   QStringLiteral("Shared accounts, assets, debts, and balances."), IconName::wallet,
                   doneOr(progress.hasCurrentFinancials, Status::todo), QStringLiteral("Set current financials"),
                   actions.openCurrentFinancials});
  items.push_back({QStringLiteral("Plan Inputs"), QStringLiteral("Income and expenses that make this scenario useful."),
                   IconName::swapVertical, doneOr(progress.focusHasInputs, Status::todo),
                   QStringLiteral("Review plan inputs"), actions.openCashFlow});
  items.push_back({QStringLiteral("Projection"), QStringLiteral("Deterministic year-by-year plan outcome."),
                   IconName::lineChart, doneOr(progress.focusProjectionLasts, Status::attention),
                   QStringLiteral("Review projection"), actions.openProjection});
  items.push_back({QStringLiteral("Simulation"), QStringLiteral("Monte Carlo or historical stress test."),
                   IconName::analyticsBars, doneOr(progress.focusSimulated, Status::todo),
                   QStringLiteral("Run simulation"), actions.openSimulation});
  items.push_back({QStringLiteral("Get an answer"), QStringLiteral("How much can I spend? When can I retire?"),
                   IconName::findAnswers, doneOr(progress.focusAnswered, Status::todo),
                   QStringLiteral("Ask a question"), actions.askQuestion});
  return items;
}

}  // namespace kestrova::ui
