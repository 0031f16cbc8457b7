// The projection of a household's plans, as a user opens and reads it: from a backup imported
// through the File menu, over the built-in law data the program copies out for itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/charts/chart_widget.h"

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
