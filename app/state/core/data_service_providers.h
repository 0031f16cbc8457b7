#pragma once

#include <memory>
#include <vector>

#include "app/data/current_financial_state_service.h"
#include "app/data/global_settings_service.h"
#include "app/data/plan_load_diagnostic_sink.h"
#include "app/data/plans_service.h"
#include "app/data/simulation_settings_service.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// The plans the repository repaired while loading, collected in a development build.
class PlanLoadDiagnosticsNotifier : public reactive::Notifier<std::vector<PlanLoadDiagnostic>> {
 public:
  std::vector<PlanLoadDiagnostic> build(reactive::Ref& ref) override;
  void add(const PlanLoadDiagnostic& diagnostic);
};

extern const reactive::NotifierProvider<PlanLoadDiagnosticsNotifier> planLoadDiagnosticsProvider;

// The services over the session database, rebuilt whenever the database is, and disposed when
// nothing watches them. Each keeps its database alive while it lives.
extern const reactive::Provider<std::shared_ptr<PlansService>> plansServiceProvider;
extern const reactive::Provider<std::shared_ptr<CurrentFinancialStateService>> currentFinancialStateServiceProvider;
extern const reactive::Provider<std::shared_ptr<GlobalSettingsService>> globalSettingsServiceProvider;
extern const reactive::Provider<std::shared_ptr<SimulationSettingsService>> simulationSettingsServiceProvider;

}  // namespace kestrova::app
