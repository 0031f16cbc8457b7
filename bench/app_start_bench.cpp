// The app's start, offscreen, over an encrypted store that holds 20 plans: the time from a fresh
// set of state containers to the shell's first frame with every plan listed, and the longest
// gap between turns of the event loop while the app starts on a key store that answers after
// 2 s, opens a plan and saves it (aim: under 100 ms each). Then a start over a store of one plan
// of N items (the reference plan with N more monthly expenses), the household and today's
// financials, until the shell lists the plan and its projection for the Dashboard has settled:
// its time, and the heap it then holds and its peak, in total, per item and per event the
// projection keeps in detail (the heap through operator new, which the engine's and the app's
// containers use; Qt's allocate with malloc). A plan past the items a projection takes fails its
// projection and keeps none.
// build/bin/kestrova_start_bench --benchmark_min_time=0.01
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data/global_settings_service.h"
#include "app/reactive/provider_container.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/store/fake_database_key_store.h"
#include "app/store/write_unit_test_support.h"
#include "bench/data_folder.h"
#include "bench/process_heap.h"
#include "bench/projection_events.h"
#include "ui/shell/app_root.h"
#include "ui/shell/navigation_surface.h"

namespace {

using namespace kestrova;
using std::chrono::milliseconds;

constexpr size_t seededPlans = 20;

// A store on disk with accepted terms, and the containers of a start over it.
struct Installation {
  QTemporaryDir folder;
  std::shared_ptr<app::testing::InMemoryDatabaseKeyStore> keys =
      std::make_shared<app::testing::InMemoryDatabaseKeyStore>();
  std::shared_ptr<QSettings> defaults =
      std::make_shared<QSettings>(folder.filePath(QStringLiteral("kestrova.conf")), QSettings::IniFormat);

  Installation() {
    defaults->setValue(QStringLiteral("legal.termsVersionAccepted"), QString::fromUtf8(app::currentTermsVersion));
    defaults->setValue(QStringLiteral("legal.termsAcceptedAt"), QStringLiteral("2026-12-01T09:00:00.000Z"));
  }

  std::vector<app::reactive::Override> overrides() const {
    return {app::databaseKeyStoreProvider.overrideWithValue(std::shared_ptr<app::DatabaseKeyStore>(keys)),
            app::domainDatabasePathProvider.overrideWithValue(
                std::filesystem::path(folder.filePath(QStringLiteral("kestrova.sqlite")).toStdString())),
            app::userDefaultsProvider.overrideWithValue(defaults),
            app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{
                bench::dataFolder(KESTROVA_RULE_PACKS), bench::dataFolder(KESTROVA_HISTORICAL_DATASETS)})};
  }
};

// The seeded plans.
struct SeededInstallation : Installation {
  SeededInstallation() {
    app::reactive::ProviderContainer container(overrides());
    for (size_t i = 0; i < seededPlans; ++i) {
      const auto plan = std::make_shared<const engine::FinancialPlan>(
          engine::FinancialPlan::empty("plan-" + std::to_string(i), "Plan " + std::to_string(i),
                                       engine::DateTime::utc(2026, 1, 1), engine::DateTime::utc(2065, 12, 31)));
      QCoro::waitFor(container.notifier(app::plansProvider)->create(plan));
    }
  }
};

// Shared by every start over the seeded plans.
SeededInstallation& installation() {
  static SeededInstallation seeded;
  return seeded;
}

// One start of the app: its containers and its window content, the terms already accepted.
struct AppStart {
  explicit AppStart(const Installation& over = installation()) : container(over.overrides()) {
    root->resize(1280, 800);
    root->show();
  }
  bool listsPlans(size_t count) const { return root->shellController()->model().plans.size() == count; }

  app::reactive::ProviderContainer container;
  std::unique_ptr<ui::AppRoot> root = std::make_unique<ui::AppRoot>(*qApp, ui::AppRootOptions{.container = &container});
};

// Whether `done` came true within 30 s.
template <typename Condition>
bool turnUntil(Condition done) {
  const QDeadlineTimer deadline(30'000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

void BM_StartToFirstShellFrame(benchmark::State& state) {
  installation().keys->readDelay = milliseconds(0);
  for (auto _ : state) {
    AppStart start;
    turnUntil([&] { return start.listsPlans(seededPlans); });
    benchmark::DoNotOptimize(start.root->grab());
  }
}
BENCHMARK(BM_StartToFirstShellFrame)->Unit(benchmark::kMillisecond);

// Records the longest time between two turns of the event loop while it lives.
class LoopGapProbe {
 public:
  LoopGapProbe() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, clock_.restart()); });
    clock_.start();
    timer_.start();
  }
  double longestMs() const { return double(longest_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

void BM_LongestLoopGapWhileStartingOpeningAndSaving(benchmark::State& state) {
  installation().keys->readDelay = milliseconds(2000);
  for (auto _ : state) {
    LoopGapProbe probe;
    AppStart start;
    turnUntil([&] { return start.listsPlans(seededPlans); });
    ui::ShellController& shell = *start.root->shellController();
    QCoro::waitFor(shell.openPlan(QStringLiteral("plan-3")));
    const auto review = start.container.notifier(app::planReviewProvider("plan-3"));
    const app::PlanReviewState opened = QCoro::waitFor(start.container.readFuture(app::planReviewProvider("plan-3")));
    review->updateDraftPlan(
        std::make_shared<const engine::FinancialPlan>(opened.draftPlan->copyWith({.name = "Saved"})));
    QCoro::waitFor(review->save());
    state.counters["longest_gap_ms"] = probe.longestMs();
  }
}
BENCHMARK(BM_LongestLoopGapWhileStartingOpeningAndSaving)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr char manyItemsPlanId[] = "many-items";

// A store of the reference household, today's financials and one plan of many items.
std::unique_ptr<Installation> installationWithPlanOf(const bench::ManyItemsPlan& inputs) {
  auto made = std::make_unique<Installation>();
  app::reactive::ProviderContainer container(made->overrides());
  const auto household = std::make_shared<const engine::UserAccountContext>(inputs.household);
  app::testing::waitForTask(app::GlobalSettingsService(container.read(app::tavorinDatabaseProvider).get())
                                .saveSettings(app::GlobalSettings{}.copyWith({.userContext = household})));
  app::testing::waitForTask(
      container.notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(inputs.state));
  app::testing::waitForTask(container.notifier(app::plansProvider)
                                ->create(std::make_shared<const engine::FinancialPlan>(
                                    inputs.plan.copyWith({.id = manyItemsPlanId, .name = "Many items"}))));
  return made;
}

double mebibytes(int64_t bytes) {
  return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

// One start per iteration, each in the memory the one before gave back: the first also warms the
// process's caches, so the figures are those of the last. The time is the start's alone, without
// the teardown of its window and containers.
void BM_StartOverPlanOfManyItems(benchmark::State& state) {
  const int64_t items = state.range(0);
  const bench::ManyItemsPlan inputs(items);
  const std::unique_ptr<Installation> store = installationWithPlanOf(inputs);
  int64_t peakHeapGrowth = 0;
  int64_t heldHeapGrowth = 0;
  bool projected = false;
  for (auto _ : state) {
    const int64_t heapBefore = bench::processHeapBytes();
    bench::resetPeakProcessHeapBytes();
    QElapsedTimer clock;
    clock.start();
    {
      AppStart start(*store);
      const auto projection = [&] { return start.container.read(app::simulationProvider(manyItemsPlanId)); };
      if (!turnUntil([&] { return start.listsPlans(1) && !projection().isLoading(); })) {
        state.SkipWithError("The start did not settle in time.");
        break;
      }
      benchmark::DoNotOptimize(start.root->grab());
      state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
      projected = projection().hasValue();
      heldHeapGrowth = bench::processHeapBytes() - heapBefore;
      peakHeapGrowth = bench::peakProcessHeapBytes() - heapBefore;
    }
  }
  state.counters["projected"] = projected ? 1 : 0;
  state.counters["heldHeapMiB"] = mebibytes(heldHeapGrowth);
  state.counters["peakHeapMiB"] = mebibytes(peakHeapGrowth);
  state.counters["peakHeapKiBPerItem"] = static_cast<double>(peakHeapGrowth) / 1024.0 / static_cast<double>(items);
  if (projected) {
    const int64_t keptEvents = bench::projectionEvents(inputs);
    state.counters["keptEvents"] = static_cast<double>(keptEvents);
    state.counters["peakHeapBytesPerEvent"] = static_cast<double>(peakHeapGrowth) / static_cast<double>(keptEvents);
  }
}
BENCHMARK(BM_StartOverPlanOfManyItems)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(20'000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("KESTROVA_TEST_RUN", "1");
  QApplication application(argc, argv);
  ui::NavigationSurface::setAnimationsEnabled(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
