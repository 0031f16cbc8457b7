#pragma once

#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "engine/base/enum_names.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// The tabs of the plan workspace; `assumptions` is the plan settings page.
enum class PlanWorkspaceTab { projection, cashFlow, simulation, assumptions };

inline constexpr engine::EnumNames<PlanWorkspaceTab, 4> planWorkspaceTabNames{
    "PlanWorkspaceTab", {"projection", "cashFlow", "simulation", "assumptions"}};

// The id the user last chose; it may name a plan that no longer exists.
class SelectedPlanIdNotifier : public reactive::Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(reactive::Ref&) override { return std::nullopt; }
  void set(std::optional<std::string> planId) { setState(std::move(planId)); }
};

class PlanWorkspaceTabNotifier : public reactive::Notifier<PlanWorkspaceTab> {
 public:
  PlanWorkspaceTab build(reactive::Ref&) override { return PlanWorkspaceTab::projection; }
  void set(PlanWorkspaceTab tab) { setState(tab); }
};

extern const reactive::NotifierProvider<SelectedPlanIdNotifier> selectedPlanIdProvider;
extern const reactive::NotifierProvider<PlanWorkspaceTabNotifier> planWorkspaceTabProvider;

// The chosen plan while it exists, else the first plan; none without plans (also while the
// list loads or failed).
extern const reactive::Provider<engine::FinancialPlanPtr> selectedPlanProvider;
// The id per-plan state is opened with: the selected plan's.
extern const reactive::Provider<std::optional<std::string>> effectiveSelectedPlanIdProvider;
// The plan the settings name as default while it exists, else the first plan; none without plans.
extern const reactive::Provider<engine::FinancialPlanPtr> defaultPlanProvider;

}  // namespace kestrova::app
