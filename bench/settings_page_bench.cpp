// The Settings page offscreen: building it (all four tabs are built at once) and its first layout,
// opened on each tab, over stored settings with a household of four.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/data/global_settings_service.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/built_in_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/store/write_unit_test_support.h"
#include "ui/pages/settings/settings_page.h"

namespace {

using namespace kestrova;

// The settings are stored, loaded and the tab chosen before the loop, so an iteration covers
// building, showing and destroying one page.
void BM_SettingsTabBuildAndFirstLayout(benchmark::State& state) {
  auto database = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  engine::UserAccountContext household{.stateCode = "NY"};
  // Four members with ids u0 to u3, each with values of its own.
  for (int i = 0; i < 4; ++i)
    household.users.push_back({"u" + std::to_string(i), "Member " + std::to_string(i), 1970 + i, 1 + i});
  app::GlobalSettings settings;
  settings.userContext = std::make_shared<const engine::UserAccountContext>(household);
  app::testing::waitForTask(app::GlobalSettingsService(database.get()).saveSettings(settings));
  // The tax jurisdictions are a fixed empty value, so the provider's own way of getting them is
  // not part of the measurement.
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(database),
                                              app::localTaxJurisdictionsProvider.overrideWithValue({})});
  const auto keep = container.listen(app::globalSettingsProvider, [](auto&&, auto&&) {});
  // Waits for the stored settings, so the first page does not start while they are still loading.
  // The subscription above lasts until the benchmark ends.
  app::reactive::testing::waitForOutcome(container.readFuture(app::globalSettingsProvider));
  // The argument is cast straight to a tab, so the range registered below has to stay within the
  // values of SettingsTab.
  container.notifier(app::settingsTabProvider)->set(static_cast<app::SettingsTab>(state.range(0)));
  for (auto _ : state) {
    auto page = std::make_unique<ui::SettingsPage>(container);
    page->resize(1280, 800);
    page->show();
    // Handles the layout and paint events that show() has queued; otherwise the page could be
    // destroyed before they ran.
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->sizeHint());
  }
}
BENCHMARK(BM_SettingsTabBuildAndFirstLayout)->DenseRange(0, 3)->ArgNames({"tab"})->Unit(benchmark::kMillisecond);

}  // namespace
