#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "ui/controls/core_loop_guidance_item.h"

// What the dashboard derives from the plans and the state of the plan in focus. Pure.
namespace kestrova::ui {

// Latest start date first; plans starting together keep their order.
std::vector<engine::FinancialPlanPtr> plansByStartDate(std::vector<engine::FinancialPlanPtr> plans);

// "Retirement is ready to explore." for one plan, else "3 scenarios of the same finances.
// Retirement is ready to explore."
QString dashboardSubtitle(size_t planCount, const std::string& focusName);

// Where the plan in focus stands in the planning loop.
struct DashboardProgress {
  bool taxProfileComplete = false;
  bool hasCurrentFinancials = false;
  // At least one income or expense.
  bool focusHasInputs = false;
  // A projection with at least one year that did not run out of funds.
  bool focusProjectionLasts = false;
  bool focusSimulated = false;
  // Find Answers holds an answer about this plan.
  bool focusAnswered = false;
};

// What each step's button does.
struct DashboardStepActions {
  std::function<void()> openSettings;
  std::function<void()> openCurrentFinancials;
  std::function<void()> openCashFlow;
  std::function<void()> openProjection;
  std::function<void()> openSimulation;
  std::function<void()> askQuestion;
};

// The planner checklist: "Users info" only while the tax profile is incomplete, then Current
// Financials, Plan Inputs, Projection, Simulation and Get an answer.
std::vector<CoreLoopGuidanceItem> dashboardGuidanceItems(const DashboardProgress& progress,
                                                         const DashboardStepActions& actions);

}  // namespace kestrova::ui
