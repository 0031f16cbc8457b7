/*
 * Drives the solver question cards and the planner checklist as real widgets, with simulated
 * clicks and key presses, and checks what they display, where they stand and which callbacks run.
 * Layout checks show the widget, resize it and let pending events run before reading positions.
 * The checklist tests feed several lists to one card in turn, so they cover the changes between
 * its states as well as the states themselves.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/cards/core_loop_guidance_card.h"
#include "ui/pages/cards/solver_question_cards.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

using app::SolverQuestion;
using Status = CoreLoopGuidanceStatus;

// A calendar with a tick, a banknote, a piggy bank and a rising trend, each drawn.
TEST(SolverQuestionCardsTest, EachQuestionHasItsOwnDrawnIcon) {
  const std::pair<app::SolverQuestion, IconName> cases[] = {
      {app::SolverQuestion::retirement, IconName::calendarCheck},
      {app::SolverQuestion::spending, IconName::payments},
      {app::SolverQuestion::savings, IconName::piggyBank},
      {app::SolverQuestion::requiredReturn, IconName::trendingUp},
  };
  for (const auto& [question, expected] : cases) {
    EXPECT_EQ(questionIcon(question), expected) << app::jsonName(question);
    // Draws the icon and counts the pixels that are not fully transparent. An icon that failed to
    // load would leave a blank or empty image with a count of 0; the threshold of 20 asks for a
    // visible shape out of 576 pixels at a device pixel ratio of 1.
    const QImage drawn = icon(expected, QColor(Qt::black), 24).pixmap(24, 24).toImage();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) inked += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 20) << app::jsonName(question);
  }
}

TEST(SolverQuestionCardsTest, StandTwoByTwoFrom720WideAndOnePerRowBelow) {
  SolverQuestionCards cards(solverQuestionOptions(), 8, nullptr);
  cards.show();
  // 720 is the smallest width that gives two columns, and the 719 further down is one short of it,
  // so the pair fixes the boundary.
  cards.resize(720, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(cards.cardsPerRow(), 2);
  const std::vector<SolverQuestionCard*>& shown = cards.cards();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0]->y(), shown[1]->y());
  EXPECT_LT(shown[1]->y(), shown[2]->y());
  EXPECT_EQ(shown[0]->height(), shown[1]->height());
  EXPECT_EQ(shown[0]->width(), shown[1]->width());
  // QRect::right() is x + width - 1, hence the extra 1. With two 356-wide cards the first ends at
  // 355 and the second starts at 364, and 364 - 355 - 1 = 8.
  EXPECT_EQ(shown[1]->x() - shown[0]->geometry().right() - 1, 8);

  cards.resize(719, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(cards.cardsPerRow(), 1);
  // One column means each card starts strictly below the one before it.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1]->y(), shown[i]->y()) << i;
}

TEST(SolverQuestionCardsTest, EachIsOneNamedButtonThatPicksItsQuestionOnlyWhileEnabled) {
  std::vector<SolverQuestion> picked;
  SolverQuestionCards cards(solverQuestionOptions(), 8, [&picked](SolverQuestion q) { picked.push_back(q); });
  cards.resize(800, 400);
  cards.show();
  const std::vector<SolverQuestionCard*>& shown = cards.cards();
  const std::vector<std::pair<QString, QString>> expected = {
      {"solver-question-retirement", "Retirement date. When can I retire?"},
      {"solver-question-spending", "Spending. How much can I spend?"},
      {"solver-question-savings", "Savings rate. What percentage of my income should I save?"},
      {"solver-question-requiredReturn", "Stock return. What stock return do I need?"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i]->objectName(), expected[i].first);
    EXPECT_EQ(shown[i]->accessibleName(), expected[i].second);
  }
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(&cards).isEmpty());

  // Covers both ways in, a mouse click on spending and the Return key on the required return. The
  // same two kinds of input after disabling must add nothing, so exactly two picks are expected.
  QTest::mouseClick(shown[1], Qt::LeftButton);
  shown[3]->setFocus();
  QTest::keyClick(shown[3], Qt::Key_Return);
  cards.setCardsEnabled(false);
  QTest::mouseClick(shown[0], Qt::LeftButton);
  QTest::keyClick(shown[2], Qt::Key_Space);
  EXPECT_EQ(picked, (std::vector<SolverQuestion>{SolverQuestion::spending, SolverQuestion::requiredReturn}));
  // Disabling must not hide the cards.
  for (SolverQuestionCard* card : shown) EXPECT_TRUE(card->isVisible());
}

// The default action does nothing but is still a callable, so the step's button is enabled; pass
// nullptr for a step that has no action.
CoreLoopGuidanceItem step(
    const char* title, Status status, std::function<void()> action = [] {}) {
  return {.title = title,
          .detail = QStringLiteral("About ") + title,
          .icon = IconName::wallet,
          .status = status,
          .actionLabel = QStringLiteral("Do ") + title,
          .action = std::move(action)};
}

TEST(CoreLoopGuidanceCardTest, ShowsTheFirstUnfinishedStepAsNextAndTheRestAsTicks) {
  struct Case {
    const char* name;
    std::vector<CoreLoopGuidanceItem> items;
    std::optional<size_t> next;
    std::vector<QString> ticks;
  };
  // The order matters, because one card runs through all the rows: three ticks shrink to one and
  // then to none, the card turns compact, and the empty list leaves it compact. In the first row B
  // at index 1 is next, as the first that is not done, although C needs attention.
  const std::vector<Case> cases = {
      {"first done, second todo",
       {step("A", Status::done), step("B", Status::todo), step("C", Status::attention), step("D", Status::done)},
       1,
       {"A", "C", "D"}},
      {"only attention left", {step("A", Status::done), step("B", Status::attention)}, 1, {"A"}},
      {"a single unfinished step", {step("A", Status::todo)}, 0, {}},
      {"everything done", {step("A", Status::done), step("B", Status::done)}, std::nullopt, {}},
      {"no steps", {}, std::nullopt, {}},
  };
  CoreLoopGuidanceCard card;
  card.resize(800, 300);
  card.show();
  for (const Case& c : cases) {
    card.setItems(c.items);
    EXPECT_EQ(card.nextStep(), c.next) << c.name;
    EXPECT_EQ(card.tickTitles(), c.ticks) << c.name;
    EXPECT_EQ(card.collapsed(), !c.next) << c.name;
    // The compact card has no title label, so the pointer is null when there is no next step.
    if (c.next) {
      EXPECT_EQ(card.nextTitle()->text(), c.items[*c.next].title) << c.name;
    }
  }
}

TEST(CoreLoopGuidanceCardTest, NextStepColoursAttentionAndRunsTheStepsActions) {
  // Separate counters show that the button and the tick each run their own step's action, once.
  int next = 0;
  int tick = 0;
  CoreLoopGuidanceCard card;
  card.resize(800, 300);
  card.show();
  card.setItems({step("Done", Status::done, [&tick] { ++tick; }), step("Look", Status::attention, [&next] { ++next; }),
                 step("Later", Status::todo, nullptr)});
  EXPECT_EQ(card.nextIcon()->property("textRole").toString(), "error");
  EXPECT_EQ(card.nextAction()->text(), "Do Look");
  QTest::mouseClick(card.nextAction(), Qt::LeftButton);
  // The tick is found by the name made from its title, "Done" in lower case after the prefix.
  auto* doneTick = card.findChild<CoreLoopStepTick*>("planner-checklist-step-done");
  ASSERT_NE(doneTick, nullptr);
  QTest::mouseClick(doneTick, Qt::LeftButton);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(tick, 1);
  EXPECT_TRUE(testing::controlsWithoutNameOrKey(&card).isEmpty())
      << testing::controlsWithoutNameOrKey(&card).join("; ").toStdString();

  // A todo next step without an action cannot be pressed; its icon is in the primary colour.
  card.setItems({step("Done", Status::done), step("Later", Status::todo, nullptr)});
  EXPECT_EQ(card.nextIcon()->property("textRole").toString(), "primary");
  EXPECT_FALSE(card.nextAction()->isEnabled());
}

}  // namespace
}  // namespace kestrova::ui
