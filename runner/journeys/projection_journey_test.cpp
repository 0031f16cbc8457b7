// The projection of a household's plans, as a user opens and reads it: from a backup imported
// through the File menu, over the built-in law data the program copies out for itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/charts/chart_widget.h"
#include "ui/results/projection_table.h"
#include "ui/results/results_panel.h"

namespace kestrova::runner::journeys {
namespace {

const QString projectionStopped = QStringLiteral("Projection stopped");

// Opens the plan whose tile shows `name` and waits for its projection's verdict.
void openProjection(Journey& user, const QString& name) {
  user.click(planTile(user, name));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")) || user.shows(projectionStopped); },
                 QStringLiteral("the projection of \"%1\"").arg(name), 120'000);
}

QScrollArea* projectionPage(Journey& user) {
  for (auto* area : user.window().findChildren<QScrollArea*>()) {
    if (area->isVisible() && area->widget() &&
        area->widget()->findChild<QWidget*>(QStringLiteral("projection-verdict"))) {
      return area;
    }
  }
  throw JourneyStuck("no projection page is shown");
}

TEST(ProjectionJourney, OpeningThePlansAgainAndAgainAlwaysProjectsThem) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  for (int round = 1; round <= 10; ++round) {
    for (const char* plan : {"Reference plan", "Retire at 60", "Part-time from 58"}) {
      SCOPED_TRACE(testing::Message() << plan << ", round " << round);
      openProjection(user, QString::fromUtf8(plan));
      ASSERT_FALSE(user.shows(projectionStopped));
      user.press(QStringLiteral("Dashboard"));
    }
  }
  EXPECT_EQ(user.errorLog(), QString());
}

// The pointer over the chart, where the page shows it, brings up the value of the year under it.
TEST(ProjectionJourney, PointingAtTheChartShowsTheValueOfTheYearUnderThePointer) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openProjection(user, QStringLiteral("Reference plan"));
  auto* chart = user.window().findChild<ui::ChartWidget*>();
  ASSERT_NE(chart, nullptr);
  projectionPage(user)->ensureWidgetVisible(chart);
  user.pause(100);
  // On a loaded machine the page may still scroll, or give the chart new content, after the pointer
  // arrives; either leaves the chart without the point under it. The user then moves the pointer a
  // little, as this does, a pixel to and fro.
  for (int move = 0; move < 20 && chart->tooltip().isEmpty(); ++move) {
    user.hover(chart, chart->rect().center() + QPoint(move % 2, 0));
  }
  user.waitUntil([&] { return !chart->tooltip().isEmpty(); }, QStringLiteral("the chart's value under the pointer"));
  EXPECT_TRUE(chart->tooltip().join(QLatin1Char(' ')).contains(QLatin1Char('$')))
      << chart->tooltip().join(' ').toStdString();
}

// The column of the year table headed `header`, or -1.
int tableColumn(const QAbstractItemModel& model, const QString& header) {
  for (int column = 0; column < model.columnCount(); ++column) {
    if (model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == header) return column;
  }
  return -1;
}

QStringList tableTexts(const QAbstractItemModel& model) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) texts << model.index(row, column).data().toString();
  }
  return texts;
}

// Scrolled down into the year table and along it, the user clicks a cell late in the plan and
// then switches the money the amounts are shown in: the same table shows the new amounts, its
// current cell stays on that year and column, and neither the page nor the table moves.
TEST(ProjectionJourney, SwitchingTheMoneyKeepsTheYearTablesCellAndItsScroll) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow(QSize(1280, 800));
  importExampleHousehold(user);
  openProjection(user, QStringLiteral("Reference plan"));
  // The table opens from its header.
  user.press(QStringLiteral("Year-by-Year Projection"));
  ui::ResultsPanel* panel = nullptr;
  user.waitUntil(
      [&] {
        for (auto* shown : user.window().findChildren<ui::ResultsPanel*>()) {
          if (shown->isVisible() && shown->tableBody()) panel = shown;
        }
        return panel != nullptr;
      },
      QStringLiteral("the year table"));
  const QPointer<ui::ProjectionTableBody> body = panel->tableBody();
  QTableView* table = body->scrollingPart();
  const QAbstractItemModel& model = *table->model();
  QScrollArea* page = projectionPage(user);
  ASSERT_EQ(page, panel->page());
  QScrollBar* pageScroll = page->verticalScrollBar();

  // Down the page until the table's rows fill its middle, then a cell there, right of the first
  // column that scrolls sideways.
  const auto rowAtMiddle = [&] {
    return table->rowAt(table->viewport()->mapFrom(page->viewport(), page->viewport()->rect().center()).y());
  };
  for (int turn = 0; turn < 40 && rowAtMiddle() < 3; ++turn) user.wheel(page->viewport(), 1);
  const int row = rowAtMiddle();
  ASSERT_GE(row, 3) << "the page scrolled into the table";
  const QPoint middle = table->viewport()->mapFrom(page->viewport(), page->viewport()->rect().center());
  const QPoint at(table->viewport()->width() / 2, middle.y());
  const int column = table->columnAt(at.x());
  ASSERT_GT(column, tableColumn(model, QStringLiteral("Net Worth")));
  user.click(table->viewport(), at);
  user.waitUntil([&] { return table->currentIndex() == model.index(row, column); }, QStringLiteral("the clicked cell"));
  const int yearColumn = tableColumn(model, QStringLiteral("Year"));
  const QString year = model.index(row, yearColumn).data().toString();
  const QString header = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  const QModelIndexList selected = table->selectionModel()->selectedIndexes();
  EXPECT_EQ(user.window().focusWidget(), table);

  // Along the table over its header, and a little further down the page.
  user.wheel(panel->tableHeader()->scrollingPart()->viewport(), 3, Qt::ShiftModifier);
  user.waitUntil([&] { return body->offset() > 0; }, QStringLiteral("the table scrolled sideways"));
  user.wheel(page->viewport(), 1);
  const int pageScrolled = pageScroll->value();
  const int tableScrolled = body->offset();
  ASSERT_LT(pageScrolled, pageScroll->maximum()) << "the page can still move either way";

  const QStringList before = tableTexts(model);
  const bool today = user.find<QPushButton>(QStringLiteral("Today's money"))->isChecked();
  auto* other = user.waitFor<QPushButton>(today ? QStringLiteral("Future money") : QStringLiteral("Today's money"));
  user.click(other);
  user.waitUntil([&] { return body && tableTexts(model) != before; }, QStringLiteral("the table in the other money"));
  EXPECT_TRUE(other->isChecked());
  EXPECT_EQ(panel->tableBody(), body.data());
  ASSERT_TRUE(table->currentIndex().isValid());
  EXPECT_EQ(table->currentIndex().siblingAtColumn(yearColumn).data().toString(), year);
  EXPECT_EQ(model.headerData(table->currentIndex().column(), Qt::Horizontal, Qt::DisplayRole).toString(), header);
  EXPECT_EQ(table->selectionModel()->selectedIndexes(), selected);
  EXPECT_EQ(pageScroll->value(), pageScrolled);
  EXPECT_EQ(body->offset(), tableScrolled);
  EXPECT_EQ(panel->tableScrollBar()->value(), tableScrolled);
  // The click took the keyboard to the switch, which has it again once the choice is saved.
  user.waitUntil([&] { return other->isEnabled(); }, QStringLiteral("the switch saved"));
  EXPECT_EQ(user.window().focusWidget(), other);
  EXPECT_EQ(user.errorLog(), QString());
}

struct TableCase {
  QSize size;
  const char* money;
};

void PrintTo(const TableCase& table, std::ostream* out) {
  *out << table.size.width() << "x" << table.size.height() << ", " << table.money;
}

class YearTableJourney : public ::testing::TestWithParam<TableCase> {};

TEST_P(YearTableJourney, TheYearTableOpensAndScrollsWithThePageScrolled) {
  const TableCase& table = GetParam();
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow(table.size);
  importExampleHousehold(user);
  openProjection(user, QStringLiteral("Reference plan"));
  QScrollArea* page = projectionPage(user);

  // To the bottom of the page, then the table opens under the pointer.
  user.wheel(page->viewport(), 30);
  ASSERT_GT(page->verticalScrollBar()->value(), 0) << "the page scrolled";
  user.press(QStringLiteral("Expand"));
  user.waitFor(QStringLiteral("Collapse"));
  // Deep in the table, the money changes, and changes back further up.
  user.wheel(page->viewport(), 40);
  user.press(QString::fromUtf8(table.money));
  user.wheel(page->viewport(), -10);
  user.press(QString::fromUtf8(table.money) == QStringLiteral("Today's money") ? QStringLiteral("Future money")
                                                                               : QStringLiteral("Today's money"));
  user.press(QStringLiteral("Collapse"));
  user.waitFor(QStringLiteral("Expand"));
  EXPECT_FALSE(user.shows(projectionStopped));
  EXPECT_EQ(user.errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndMoney, YearTableJourney,
    ::testing::Values(TableCase{{800, 600}, "Today's money"}, TableCase{{800, 600}, "Future money"},
                      TableCase{{1280, 800}, "Today's money"}, TableCase{{1280, 800}, "Future money"}),
    [](const auto& info) {
      return QStringLiteral("%1x%2%3")
          .arg(info.param.size.width())
          .arg(info.param.size.height())
          .arg(QString::fromUtf8(info.param.money).startsWith(QLatin1String("Future")) ? "Future" : "Today")
          .toStdString();
    });

}  // namespace
}  // namespace kestrova::runner::journeys
