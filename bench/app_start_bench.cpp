// The app's start, offscreen, over an encrypted store that holds 20 plans: the time from a fresh
// set of state containers to the shell's first frame with every plan listed, and the longest
// gap between turns of the event loop while the app starts on a key store that answers after
// 2 s, opens a plan and saves it (aim: under 100 ms each).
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
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/fake_database_key_store.h"
#include "ui/shell/app_root.h"
#include "ui/shell/navigation_surface.h"

namespace {

using namespace kestrova;
using std::chrono::milliseconds;

constexpr int seededPlans = 20;

// A store on disk with the seeded plans, and accepted terms, shared by every start.
struct SeededInstallation {
  QTemporaryDir folder;
  std::shared_ptr<app::testing::InMemoryDatabaseKeyStore> keys =
      std::make_shared<app::testing::InMemoryDatabaseKeyStore>();
  std::shared_ptr<QSettings> defaults =
      std::make_shared<QSettings>(folder.filePath(QStringLiteral("kestrova.conf")), QSettings::IniFormat);

  SeededInstallation() {
    defaults->setValue(QStringLiteral("legal.termsVersionAccepted"), QString::fromUtf8(app::currentTermsVersion));
    defaults->setValue(QStringLiteral("legal.termsAcceptedAt"), QStringLiteral("2026-12-01T09:00:00.000Z"));
    app::reactive::ProviderContainer container(overrides());
    for (int i = 0; i < seededPlans; ++i) {
      const auto plan = std::make_shared<const engine::FinancialPlan>(
          engine::FinancialPlan::empty("plan-" + std::to_string(i), "Plan " + std::to_string(i),
                                       engine::DateTime::utc(2026, 1, 1), engine::DateTime::utc(2065, 12, 31)));
      QCoro::waitFor(container.notifier(app::plansProvider)->create(plan));
    }
  }

  std::vector<app::reactive::Override> overrides() const {
    return {app::databaseKeyStoreProvider.overrideWithValue(std::shared_ptr<app::DatabaseKeyStore>(keys)),
            app::domainDatabasePathProvider.overrideWithValue(
                std::filesystem::path(folder.filePath(QStringLiteral("kestrova.sqlite")).toStdString())),
            app::userDefaultsProvider.overrideWithValue(defaults)};
  }
};

SeededInstallation& installation() {
  static SeededInstallation seeded;
  return seeded;
}

// One start of the app: its containers and its window content, the terms already accepted.
struct AppStart {
  app::reactive::ProviderContainer container{installation().overrides()};
  std::unique_ptr<ui::AppRoot> root = std::make_unique<ui::AppRoot>(*qApp, ui::AppRootOptions{.container = &container});

  AppStart() {
    root->resize(1280, 800);
    root->show();
  }
  bool listsEveryPlan() const { return root->shellController()->model().plans.size() == seededPlans; }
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
