// The Dashboard and History destinations as a user meets them: a welcome page before any plan,
// then, after importing a household with its recorded history, every plan with its figures and
// the recorded net worth charted against the default plan.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/charts/chart_widget.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/plan_comparison_table.h"

namespace kestrova::runner::journeys {
namespace {

const QStringList examplePlans = {QStringLiteral("Reference plan"), QStringLiteral("Retire at 60"),
                                  QStringLiteral("Part-time from 58")};

template <typename W>
W* shown(Journey& user, const QString& key) {
  W* found = nullptr;
  user.waitUntil([&] { return (found = user.window().findChild<W*>(key)) && found->isVisible(); },
                 QStringLiteral("\"%1\" to show").arg(key));
  return found;
}

TEST(DashboardJourney, TheDashboardComparesEveryPlanAndHistoryChartsTheRecordedDays) {
  Journey user(journeyDesktop());
  user.start();
  user.waitFor<QLabel>(QStringLiteral("Welcome to Kestrova"));
  EXPECT_TRUE(user.shows(QStringLiteral("Start with a question")));
  user.waitFor(QStringLiteral("Spending. How much can I spend?"));

  importExampleHousehold(user);
  user.press(QStringLiteral("Dashboard"));
  auto* table = shown<ui::PlanComparisonTable>(user, QStringLiteral("plan-comparison-table"));
  EXPECT_TRUE(user.shows(QStringLiteral("3 scenarios of the same finances.")));
  // Every plan's projection runs on the workers and fills its line.
  user.waitUntil(
      [&] {
        for (const char* id : {"reference", "retire-at-60", "part-time"}) {
          const std::vector<QString> texts = table->lineTexts(id);
          if (texts.size() < 4 || !texts[1].startsWith(QLatin1Char('$')) ||
              texts.back() == QStringLiteral("Running…")) {
            return false;
          }
        }
        return true;
      },
      QStringLiteral("every plan's projection in the comparison"), 120'000);
  EXPECT_TRUE(user.shows(QStringLiteral("Scenario comparison")));
  EXPECT_TRUE(user.shows(QStringLiteral("Planner checklist")));
  // The shared current net worth, on the metric and on every card.
  EXPECT_TRUE(user.shows(QStringLiteral("$1.09M")));
  auto* page = shown<ui::DashboardPage>(user, QStringLiteral("dashboard-page"));
  ASSERT_EQ(page->planCards().size(), 3u);
  for (ui::PlanSummaryCard* card : page->planCards()) {
    EXPECT_TRUE(examplePlans.contains(card->summary().name));
    EXPECT_EQ(card->summary().currentNetWorth, QStringLiteral("$1.09M"));
  }

  // A card opens its plan; leaving the Dashboard deletes its page.
  const QPointer<ui::DashboardPage> dashboard = page;
  user.click(page->planCards().back());
  user.waitUntil([&] { return !dashboard || !dashboard->isVisible(); }, QStringLiteral("the plan to open"));

  user.press(QStringLiteral("History"));
  user.waitFor<QLabel>(QStringLiteral("Latest net worth"));
  // The three recorded days of the backup, and the day of its current financials.
  EXPECT_TRUE(user.shows(QStringLiteral("2026-12-01")));
  EXPECT_TRUE(user.shows(QStringLiteral("Compare with Reference plan")));
  auto* chart = shown<ui::FinancialHistoryChart>(user, QStringLiteral("financial-history-chart"));
  ASSERT_EQ(chart->data().recorded.size(), 4u);
  EXPECT_EQ(chart->data().recorded[1].x(), 243);
  EXPECT_EQ(chart->data().recorded[3].x(), 685);
  user.waitUntil([&] { return chart->data().overlay(); }, QStringLiteral("the plan's path over the history"), 120'000);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
