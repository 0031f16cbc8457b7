#include "ui/pages/plansettings/assumptions_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/app_card.h"

namespace kestrova::ui {
namespace {

// The group under its semi-bold title.
QWidget* groupTitled(const AssumptionsCard& card, const QString& title) {
  for (QLabel* label : card.findChildren<QLabel*>()) {
    if (label->text() == title && label->property("weight").toString() == QLatin1String("semibold")) {
      return label->parentWidget();
    }
  }
  return nullptr;
}

// From a card 760 wide two groups share a row, splitting what the card's padding leaves; below
// that each group has a row of its own.
TEST(AssumptionsCardTest, TwoGroupsShareARowFromACardWidthOf760) {
  AssumptionsCard card([](const engine::FinancialPlanPtr&) {});
  card.setPlan(std::make_shared<const engine::FinancialPlan>(engine::testing::planOf(2026, 2040)));
  card.section()->setHostExpanded(true);
  card.show();
  for (const int width : {760, 759}) {
    SCOPED_TRACE(width);
    card.resize(width, 900);
    QApplication::processEvents();
    QWidget* inflation = groupTitled(card, QStringLiteral("Inflation"));
    QWidget* cash = groupTitled(card, QStringLiteral("Cash"));
    ASSERT_NE(inflation, nullptr);
    ASSERT_NE(cash, nullptr);
    const int area = inflation->parentWidget()->width();
    if (width == 760) {
      EXPECT_EQ(inflation->y(), cash->y());
      EXPECT_EQ(inflation->width(), (area - 16) / 2);
      EXPECT_LE(cash->geometry().right(), area);
    } else {
      EXPECT_LT(inflation->y(), cash->y());
      EXPECT_EQ(inflation->width(), area);
    }
  }
}

}  // namespace
}  // namespace kestrova::ui
