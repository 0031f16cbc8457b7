// The Help & FAQ page offscreen: one keystroke in its search field until the page shows the
// re-filtered list, alternating between a query that narrows the list and one that widens it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/services/built_in_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/store/write_unit_test_support.h"
#include "ui/pages/help/help_faq_page.h"

namespace {

using namespace kestrova;

void BM_HelpSearchKeystrokeToFilteredList(benchmark::State& state) {
  auto database = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(database),
                                              app::localTaxJurisdictionsProvider.overrideWithValue({})});
  auto page = std::make_unique<ui::HelpFaqPage>(container);
  page->resize(1280, 800);
  page->show();
  QApplication::processEvents();
  QLineEdit* field = page->searchField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("ro"));
  QApplication::processEvents();
  bool narrowing = true;
  for (auto _ : state) {
    // "rot" then back to "ro": every keystroke re-filters the catalogue.
    if (narrowing) {
      QTest::keyClick(field, Qt::Key_T);
    } else {
      QTest::keyClick(field, Qt::Key_Backspace);
    }
    narrowing = !narrowing;
    QApplication::processEvents();
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->visibleEntryIds());
  }
}
BENCHMARK(BM_HelpSearchKeystrokeToFilteredList)->Unit(benchmark::kMillisecond);

}  // namespace
