/*
 * Clicks the delete button of the first of two stored returns, then checks both the plan handed to
 * the host and the rows the card still holds.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/app_card.h"
#include "ui/editors/irmaa_history_card.h"

namespace kestrova::ui {
namespace {

// A row goes with its delete icon, named by its tooltip, and its year leaves the plan at once.
TEST(IrmaaHistoryCardRemoveTest, TheDeleteIconRemovesTheRowAndItsYear) {
  auto plan = std::make_shared<engine::FinancialPlan>(engine::testing::planOf(2026, 2040));
  plan->irmaaMagiHistory = {{.year = 2024, .magi = 185'000, .filingStatus = engine::TaxFilingStatus::single},
                            {.year = 2025, .magi = 190'000, .filingStatus = engine::TaxFilingStatus::single}};
  engine::FinancialPlanPtr saved;
  IrmaaHistoryCard card(plan, [&saved](engine::FinancialPlanPtr next) { saved = std::move(next); });
  // The card starts collapsed; expanding it gets the row widgets built, which the lookup below
  // needs.
  card.section()->setHostExpanded(true);
  card.show();

  auto* remove = card.findChild<QPushButton*>(QStringLiteral("irmaa-remove-0"));
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->text().isEmpty());
  EXPECT_FALSE(remove->icon().isNull());
  EXPECT_EQ(remove->property("variant").toString(), "icon");
  EXPECT_EQ(remove->toolTip(), "Remove historical return");
  EXPECT_EQ(remove->accessibleName(), "Remove historical return");

  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->irmaaMagiHistory.size(), 1u);
  EXPECT_EQ(saved->irmaaMagiHistory[0].year, 2025);
  // The host callback here only stores the plan and never calls setPlan, so this count comes from
  // the card's own working rows.
  EXPECT_EQ(card.rows().size(), 1u);
}

}  // namespace
}  // namespace kestrova::ui
