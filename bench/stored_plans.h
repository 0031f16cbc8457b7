// Plans of the reference household stored in an in-memory session database and loaded into a
// container whose engine reads the repository's rule packs and historical data: the fixture of
// the page benchmarks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/data/global_settings_service.h"
#include "app/data/plans_repository.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/write_unit_test_support.h"
#include "bench/data_folder.h"
#include "bench/example_document.h"
#include "source_paths.h"

namespace kestrova::bench {

// Writes the plans and the settings straight into the database, saves the financial state through
// the container, then subscribes to the plans list and has it reload, in that order. Both sides
// share one database, which is declared before the container because the container's overrides
// take it. The subscriptions are declared last, so they are destroyed before the container they
// listen to.
struct StoredPlans {
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{
      {app::tavorinDatabaseProvider.overrideWithValue(database),
       app::engineDataFoldersProvider.overrideWithValue(
           app::EngineDataFolders{dataFolder(KESTROVA_RULE_PACKS), dataFolder(KESTROVA_HISTORICAL_DATASETS)})}};
  std::vector<std::string> ids;
  std::vector<app::reactive::Subscription> screens;

  // The plans stored as given, with the example household and today's financials.
  explicit StoredPlans(const std::vector<engine::FinancialPlan>& plans) {
    for (const engine::FinancialPlan& plan : plans) {
      // Kept in the order given, so ids[i] belongs to plans[i].
      ids.push_back(plan.id);
      app::testing::waitForTask(app::PlansRepository(database.get()).create(plan));
    }
    app::testing::waitForTask(app::GlobalSettingsService(database.get())
                                  .saveSettings(app::GlobalSettings{}.copyWith(
                                      {.userContext = std::make_shared<const engine::UserAccountContext>(
                                           engine::UserAccountContext::fromJson(example("household.json")))})));
    // Read as of a fixed moment in 2026 rather than the clock's, so the fixture's input does not
    // change from day to day.
    const auto state = engine::CurrentFinancialState::fromJson(example("state.json"), engine::DateTime::utc(2026));
    app::testing::waitForTask(container.notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state));
    screens.push_back(container.listen(app::plansProvider, [](auto&&, auto&&) {}));
    // The plans were created through a separate repository, past this notifier, so it is told to
    // read storage again before a benchmark uses the list.
    app::reactive::testing::waitForOutcome(container.notifier(app::plansProvider)->reloadFromStorage());
    app::reactive::testing::runQueuedTurns();
  }
};

inline engine::FinancialPlan referencePlan() {
  return engine::FinancialPlan::decode(example("reference_plan.json")).plan;
}

}  // namespace kestrova::bench
