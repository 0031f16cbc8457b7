// The app's start, offscreen, over an encrypted store that holds 20 plans: the time from a fresh
// set of state containers to the shell's first frame with every plan listed, and the longest
// gap between turns of the event loop while the app starts on a key store that answers after
// 2 s, opens a plan and saves it (aim: under 100 ms each). Then the memory of a start over a
// store of one plan of N items (the reference plan with N more monthly expenses), the household
// and today's financials, until the plan's projection for the Dashboard has settled: the growth
// of the peak resident memory and of the peak heap, in total, per item and per event the
// projection keeps in detail; a plan past the items a projection takes keeps none.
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
#include <filesystem>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/store/fake_database_key_store.h"
#include "bench/process_heap.h"
#include "bench/projection_events.h"
#include "ui/shell/app_root.h"
#include "ui/shell/navigation_surface.h"

namespace {

using namespace kestrova;
using std::chrono::milliseconds;

constexpr int seededPlans = 20;

app::DataFolderResolver folderAt(std::string path) {
  return [path]() -> QCoro::Task<std::optional<std::string>> { co_return path; };
}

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
            app::engineDataFoldersProvider.overrideWithValue(
                app::EngineDataFolders{folderAt(KESTROVA_RULE_PACKS), folderAt(KESTROVA_HISTORICAL_DATASETS)})};
  }
};

// The seeded plans.
struct SeededInstallation : Installation {
  SeededInstallation() {
    app::reactive::ProviderContainer container(overrides());
    for (int i = 0; i < seededPlans; ++i) {
      const auto plan = std::make_shared<const engine::FinancialPlan>(
          engine::FinancialPlan::empty("plan-" + std::to_string(i), "Plan " + std::to_string(i),
                                       engine::DateTime::utc(2026, 1, 1), engine::DateTime::utc(2065, 12, 31)));
      QCoro::waitFor(container.notifier(app::plansProvider)->create(plan));
    }
  }
};

// Shared by every start over the seeded plans.
Installation& installation() {
  static SeededInstallation seeded;
  return seeded;
}

// One start of the app: its containers and its window content, the terms already accepted.
struct AppStart {
  explicit AppStart(const Installation& over = installation()) : container(over.overrides()) {
    root->resize(1280, 800);
    root->show();
  }
  bool listsEveryPlan() const { return root->shellController()->model().plans.size() == seededPlans; }

  app::reactive::ProviderContainer container;
  std::unique_ptr<ui::AppRoot> root = std::make_unique<ui::AppRoot>(*qApp, ui::AppRootOptions{.container = &container});
};

template <typename Condition>
void turnUntil(Condition done) {
  const QDeadlineTimer deadline(30'000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_StartToFirstShellFrame(benchmark::State& state) {
  installation().keys->readDelay = milliseconds(0);
  for (auto _ : state) {
    AppStart start;
    turnUntil([&] { return start.listsEveryPlan(); });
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
    turnUntil([&] { return start.listsEveryPlan(); });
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
// The items a projection takes (app/plan/document_limits.h); a start keeps no events of a larger plan.
constexpr int64_t maxProjectedItems = 5'000;

// A store of the reference household, today's financials and one plan of `items` more items.
std::unique_ptr<Installation> installationWithPlanOf(const bench::ManyItemsPlan& inputs) {
  auto made = std::make_unique<Installation>();
  app::reactive::ProviderContainer container(made->overrides());
  const auto household = std::make_shared<const engine::UserAccountContext>(inputs.household);
  QCoro::waitFor(container.notifier(app::globalSettingsProvider)
                     ->saveSettingsWith(app::GlobalSettings{}.copyWith({.userContext = household}),
                                        [](app::UserDataWriteContext&) {}));
  QCoro::waitFor(container.notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(inputs.state));
  QCoro::waitFor(container.notifier(app::plansProvider)
                     ->create(std::make_shared<const engine::FinancialPlan>(
                         inputs.plan.copyWith({.id = manyItemsPlanId, .name = "Many items"}))));
  return made;
}

// One start per iteration, each in the memory the one before gave back: the first also warms the
// process's caches, so the figures are those of the last.
void BM_StartMemoryOverPlanOfManyItems(benchmark::State& state) {
  const int64_t items = state.range(0);
  const bench::ManyItemsPlan inputs(items);
  const int64_t keptEvents = items > maxProjectedItems ? 0 : bench::projectionEvents(inputs);
  const std::unique_ptr<Installation> store = installationWithPlanOf(inputs);
  int64_t residentGrowth = 0;
  int64_t heapGrowth = 0;
  bool projected = false;
  for (auto _ : state) {
    const int64_t residentBefore = bench::residentBytes();
    const int64_t heapBefore = bench::processHeapBytes();
    bench::resetPeakResidentBytes();
    bench::resetPeakProcessHeapBytes();
    {
      AppStart start(*store);
      const auto projection = [&] { return start.container.read(app::simulationProvider(manyItemsPlanId)); };
      turnUntil([&] { return !projection().isLoading(); });
      projected = projection().hasValue();
      benchmark::DoNotOptimize(start.root->grab());
      residentGrowth = bench::peakResidentBytes() - residentBefore;
      heapGrowth = bench::peakProcessHeapBytes() - heapBefore;
    }
  }
  const auto perItem = [&](int64_t bytes) { return static_cast<double>(bytes) / 1024.0 / static_cast<double>(items); };
  state.counters["projected"] = projected ? 1 : 0;
  state.counters["peakRssGrowthMiB"] = static_cast<double>(residentGrowth) / 1024.0 / 1024.0;
  state.counters["peakHeapGrowthMiB"] = static_cast<double>(heapGrowth) / 1024.0 / 1024.0;
  state.counters["peakRssKiBPerItem"] = perItem(residentGrowth);
  state.counters["peakHeapKiBPerItem"] = perItem(heapGrowth);
  if (projected && keptEvents > 0) {
    state.counters["keptEvents"] = static_cast<double>(keptEvents);
    state.counters["peakHeapBytesPerKeptEvent"] = static_cast<double>(heapGrowth) / static_cast<double>(keptEvents);
  }
}
BENCHMARK(BM_StartMemoryOverPlanOfManyItems)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Iterations(2)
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
