#include "ui/pages/dashboard/plan_summary_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVariantAnimation>

namespace kestrova::ui {
namespace {

// The hover border fades in over 150 ms, linearly, when the pointer comes, and out again the
// same way when it goes, from wherever it stood.
TEST(PlanSummaryCardTest, TheHoverBorderFadesInAndOutOver150Milliseconds) {
  PlanSummaryCard card([](const std::string&) {});
  card.setSummary({.planId = "p1", .name = QStringLiteral("Base"), .dateRange = QStringLiteral("2026 - 2060")});
  card.show();
  EXPECT_EQ(card.hoverShown(), 0);

  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(&card, &enter);
  EXPECT_TRUE(card.hovered());
  QVariantAnimation* fade = card.hoverFade();
  EXPECT_EQ(fade->duration(), 150);
  EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::Linear);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
  fade->setCurrentTime(75);
  EXPECT_DOUBLE_EQ(card.hoverShown(), 0.5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }, 2000));
  EXPECT_EQ(card.hoverShown(), 1);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&card, &leave);
  EXPECT_FALSE(card.hovered());
  EXPECT_EQ(fade->duration(), 150);
  fade->setCurrentTime(75);
  EXPECT_DOUBLE_EQ(card.hoverShown(), 0.5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }, 2000));
  EXPECT_EQ(card.hoverShown(), 0);
}

}  // namespace
}  // namespace kestrova::ui
