// The Find Answers page offscreen: a keystroke in a quick-numbers field until the page has
// repainted what it changed, and the answer card updated for one progress event of a run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/built_in_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/store/write_unit_test_support.h"
#include "ui/pages/solver/solver_answer_card.h"
#include "ui/pages/solver/solver_page.h"

namespace {

using namespace kestrova;

// Member order matters: the container's overrides use the database, and the page, declared last,
// is destroyed first, before the container it was built on.
struct OpenPage {
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database),
                                              app::localTaxJurisdictionsProvider.overrideWithValue({})}};
  std::unique_ptr<ui::SolverPage> page;

  OpenPage() {
    page = std::make_unique<ui::SolverPage>(container);
    page->resize(1280, 800);
    page->show();
    container.notifier(app::solverProvider)->startStandaloneQuestion(app::SolverQuestion::spending);
    settle();
  }
  // Handling one event can post others, so the queue is worked through three times and not once.
  // It does not wait for timers that are still to fire.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

void BM_QuickNumbersKeystrokeToRepaint(benchmark::State& state) {
  OpenPage open;
  auto* spending = open.page->findChild<QLineEdit*>(QStringLiteral("quick-spending"));
  spending->setFocus();
  // With the old text selected, the typed digits replace it, so the loop starts from 4000 whatever
  // the field held.
  spending->selectAll();
  QTest::keyClicks(spending, QStringLiteral("4000"));
  OpenPage::settle();
  // The digits go 4000, 40005, 4000 and so on, so the text does not grow with the number of
  // iterations.
  bool grow = true;
  for (auto _ : state) {
    // One digit more, then one less: each changes the stored spending.
    if (grow) {
      QTest::keyClick(spending, Qt::Key_5);
    } else {
      QTest::keyClick(spending, Qt::Key_Backspace);
    }
    grow = !grow;
    open.page->sync();
    // repaint() paints before it returns; update() would leave the painting to the event loop,
    // outside the measured work.
    open.page->repaint();
    benchmark::DoNotOptimize(spending->text());
  }
}
BENCHMARK(BM_QuickNumbersKeystrokeToRepaint)->Unit(benchmark::kMillisecond);

// No solve is started: the session is a copy of the open page's, with its phase set to running by
// hand, so the loop times the card alone.
void BM_AnswerCardPerProgressEvent(benchmark::State& state) {
  OpenPage open;
  ui::SolverPageInputs inputs;
  inputs.session = open.container.read(app::solverProvider);
  inputs.session.phase = app::SolverRunPhase::running;
  ui::SolverAnswerCard card({});
  card.resize(900, 600);
  card.show();
  double candidate = 4000;
  for (auto _ : state) {
    // Each event brings new figures for the card to show: first candidate 4100 with best 4000,
    // then 4200 with 4100.
    candidate += 100;
    inputs.session.progress = engine::SolverProgressEvent{.stage = engine::SolverStage::bisect,
                                                          .candidate = candidate,
                                                          .feasible = true,
                                                          .bestFeasible = candidate - 100};
    card.render(inputs);
    card.repaint();
  }
}
BENCHMARK(BM_AnswerCardPerProgressEvent)->Unit(benchmark::kMillisecond);

}  // namespace
