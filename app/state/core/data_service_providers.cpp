/*
 * Builds the data services over the session database and collects the diagnostics that plan
 * loading reports. The service providers all go through serviceOver, which watches the database
 * provider and ties the database's lifetime to the service's. The plans service also gets a sink
 * whose callback appends to the list in planLoadDiagnosticsProvider, and a build flag is passed to
 * that sink.
 */
#include "app/state/core/data_service_providers.h"

#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/reactive/ref.h"
#include "app/state/core/tavorin_database_provider.h"

namespace kestrova::app {

namespace {

#ifdef KESTROVA_DEVELOPMENT_BUILD
constexpr bool collectsPlanLoadDiagnostics = true;
#else
constexpr bool collectsPlanLoadDiagnostics = false;
#endif

// A service over the watched database that holds the database for as long as it lives.
template <typename Service, typename... Arguments>
std::shared_ptr<Service> serviceOver(reactive::Ref& ref, Arguments&&... arguments) {
  std::shared_ptr<TavorinDatabase> database = ref.watch(tavorinDatabaseProvider);
  auto* service = new Service(database.get(), std::forward<Arguments>(arguments)...);
  // The service holds only a raw pointer to the database, so the deleter carries the shared one.
  // The service is deleted while the deleter still exists, which means its destructor runs before
  // this reference to the database is released.
  return std::shared_ptr<Service>(service, [database](Service* owned) { delete owned; });
}

}  // namespace

std::vector<PlanLoadDiagnostic> PlanLoadDiagnosticsNotifier::build(reactive::Ref& ref) {
  // Keeps the collected list even while nothing listens to it.
  ref.keepAlive();
  return {};
}

void PlanLoadDiagnosticsNotifier::add(const PlanLoadDiagnostic& diagnostic) {
  // Appends to a copy and publishes it as a new value: with two diagnostics held, the next call
  // sets a list of three.
  std::vector<PlanLoadDiagnostic> diagnostics = state();
  diagnostics.push_back(diagnostic);
  setState(std::move(diagnostics));
}

const reactive::NotifierProvider<PlanLoadDiagnosticsNotifier> planLoadDiagnosticsProvider(
    "planLoadDiagnosticsProvider");

const reactive::Provider<std::shared_ptr<PlansService>> plansServiceProvider(
    "plansServiceProvider", [](reactive::Ref& ref) {
      // Held weakly, so a plans service that outlives the container does not keep the notifier
      // alive with it.
      std::weak_ptr<PlanLoadDiagnosticsNotifier> diagnostics = ref.notifier(planLoadDiagnosticsProvider);
      auto sink = std::make_shared<DebugPlanLoadDiagnosticSink>(
          collectsPlanLoadDiagnostics, [diagnostics](const PlanLoadDiagnostic& diagnostic) {
            // A diagnostic that arrives after the notifier is gone or disposed is dropped, since
            // there is no list left to add it to.
            if (const auto notifier = diagnostics.lock(); notifier && notifier->isLive()) notifier->add(diagnostic);
          });
      return serviceOver<PlansService>(ref, std::move(sink));
    });

const reactive::Provider<std::shared_ptr<CurrentFinancialStateService>> currentFinancialStateServiceProvider(
    "currentFinancialStateServiceProvider",
    [](reactive::Ref& ref) { return serviceOver<CurrentFinancialStateService>(ref); });

const reactive::Provider<std::shared_ptr<GlobalSettingsService>> globalSettingsServiceProvider(
    "globalSettingsServiceProvider", [](reactive::Ref& ref) { return serviceOver<GlobalSettingsService>(ref); });

const reactive::Provider<std::shared_ptr<SimulationSettingsService>> simulationSettingsServiceProvider(
    "simulationSettingsServiceProvider",
    [](reactive::Ref& ref) { return serviceOver<SimulationSettingsService>(ref); });

}  // namespace kestrova::app
