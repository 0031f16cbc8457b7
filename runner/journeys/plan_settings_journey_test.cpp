// A plan's settings as a user keeps them on the Plan Settings tab: Roth conversion strategies
// added and dragged into order, a cash band and a longevity age, all kept in the plan's draft until the plan is saved,
// and there again at the next start; a new work income linked to its owner's retirement from the
// milestones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "engine/state/income.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/controls/reorderable_list_view.h"

namespace kestrova::runner::journeys {
namespace {

// Names come in the draft's own order, so front() is the strategy at the top of the list and
// back() the one at its end. The draft is read afresh on each call, which lets wait conditions
// call this repeatedly and see every change.
std::vector<std::string> strategyNames(Journey& user) {
  std::vector<std::string> names;
  for (const auto& strategy : openDraft(user)->rothConversionStrategies) names.push_back(strategy->name);
  return names;
}

// Throws when the list is absent or hidden, so callers can use the result without a null check.
// The static_cast verifies nothing: the object name must stay with a ReorderableListView.
ui::ReorderableListView* strategyList(Journey& user) {
  // The list is a template without a meta-object of its own: found by its name.
  auto* list =
      static_cast<ui::ReorderableListView*>(user.window().findChild<QWidget*>(QStringLiteral("roth-strategy-list")));
  if (!list || !list->isVisible()) throw JourneyStuck("no list of Roth conversion strategies");
  return list;
}

// Takes the row at `from` by its handle and drops it at the top of the list.
void dragToTop(Journey& user, int from) {
  ui::ReorderableListView* list = strategyList(user);
  QWidget* handle = list->handle(from);
  const QPoint start = handle->rect().center();
  // The press goes to the handle, but the moves and the release go to the list, so the starting
  // point is translated into the list's coordinates.
  const QPoint inList = handle->mapTo(list, start);
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  Journey::pause(100);
  // The drag goes in two moves: 4 pixels up from the press, then to y = 1, just inside the list's
  // top edge. x stays the same throughout.
  QTest::mouseMove(list, inList + QPoint(0, -4));
  Journey::pause(100);
  QTest::mouseMove(list, QPoint(inList.x(), 1));
  Journey::pause(50);
  // Released exactly where the last move ended, so the drop falls at the position the list was
  // last shown.
  QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(inList.x(), 1));
}

TEST(PlanSettingsJourney, RothStrategiesTheCashBandAndAMilestoneAreKeptInTheDraftAndSurviveSaveAndRestart) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.waitFor(QStringLiteral("Roth Conversion Strategies"));
  // The imported plan may already hold strategies, so later counts are relative to this one. With
  // 1 before, the test waits for 2, then 3, and drags the row at index 2.
  const size_t before = openDraft(user)->rothConversionStrategies.size();

  user.click(user.window().findChild<QWidget*>(QStringLiteral("add-roth-conversion-strategy")));
  // Waiting here ties each click to one added strategy; the second click comes only after the
  // first has reached the draft.
  user.waitUntil([&] { return openDraft(user)->rothConversionStrategies.size() == before + 1; },
                 QStringLiteral("the first strategy in the draft"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("add-roth-conversion-strategy")));
  user.waitUntil([&] { return openDraft(user)->rothConversionStrategies.size() == before + 2; },
                 QStringLiteral("the second strategy in the draft"));
  const std::vector<std::string> added = strategyNames(user);
  // This is the name of the row about to be dragged. It is looked for at the front after the drop
  // and again after the restart.
  const std::string last = added.back();
  // The draft may change before the widget has its rows, and the drag needs the handle of the last
  // one, so the list's own count is awaited too.
  user.waitUntil([&] { return strategyList(user)->count() == static_cast<int>(before + 2); },
                 QStringLiteral("both strategies listed"));
  dragToTop(user, static_cast<int>(before + 1));
  user.waitUntil([&] { return strategyNames(user).front() == last; }, QStringLiteral("the dragged strategy first"));
  EXPECT_TRUE(openPlanIsDirty(user));

  user.press(QStringLiteral("Cash management · Cash range"));
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Minimum cash (optional)")));
  user.retype(QStringLiteral("5000"));
  user.key(Qt::Key_Return);
  // Relies on the example plan having a cash management policy; the typed text must arrive there
  // as the number 5000.
  user.waitUntil([&] { return openDraft(user)->cashManagementPolicy->minimum == std::optional(5000.0); },
                 QStringLiteral("the cash minimum in the draft"));

  // Sam lives to 98: the plan's end follows.
  const engine::DateTime endBefore = openDraft(user)->endDate;
  auto* longevity = user.window().findChild<QComboBox*>(QStringLiteral("milestone-longevity-age-sam"));
  chooseInDropdown(user, longevity, QStringLiteral("98"));
  user.waitUntil(
      [&] {
        // Looked up again on every poll, because an edit puts a new plan into the draft and an
        // older one would not show the change.
        const auto milestone = openDraft(user)->milestones.forUser("sam");
        return milestone && milestone->longevityAge == std::optional<int64_t>(98);
      },
      QStringLiteral("Sam's longevity in the draft"));
  // The test fixes no particular end date, only that it moved; the value kept here is what the
  // restarted program must show.
  const engine::DateTime endAfter = openDraft(user)->endDate;
  EXPECT_NE(endAfter, endBefore);

  quit(user);
  // The edits above left the draft unsaved, so quitting asks first. Choosing Save is what puts
  // them on disk for the restart.
  answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Save"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.click(planTile(user, QStringLiteral("Reference plan")));
  // After a restart the draft may not be there at once, so it is tested for null before its
  // strategies are counted.
  user.waitUntil([&] { return openDraft(user) && openDraft(user)->rothConversionStrategies.size() == before + 2; },
                 QStringLiteral("the saved strategies after the restart"));
  // Comparing the first name, beyond the count above, shows that the dragged order was saved as
  // well.
  EXPECT_EQ(strategyNames(user).front(), last);
  EXPECT_EQ(openDraft(user)->cashManagementPolicy->minimum, std::optional(5000.0));
  EXPECT_EQ(openDraft(user)->milestones.forUser("sam")->longevityAge, std::optional<int64_t>(98));
  EXPECT_EQ(openDraft(user)->endDate, endAfter);
  user.press(QStringLiteral("Plan Settings"));
  user.waitFor(QStringLiteral("Roth Conversion Strategies"));
  EXPECT_EQ(user.errorLog(), QString());
}

// A salary added without an end is offered by the milestones' "Link rows to retirement"; linking
// it ends it at its owner's retirement month in the draft.
TEST(PlanSettingsJourney, ANewSalaryIsLinkedToItsOwnersRetirementFromTheMilestones) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  addIncome(user, QStringLiteral("Consulting"), QStringLiteral("1000"));
  // A new income is expected at the end of the list, which the name check below confirms. This
  // pointer keeps the salary as it was before linking, for its id and owner.
  const engine::IncomePtr added = openDraft(user)->incomes.back();
  ASSERT_EQ(added->name, "Consulting");
  ASSERT_TRUE(added->ownerId.has_value());
  EXPECT_FALSE(added->endAnchor.has_value());

  user.press(QStringLiteral("Plan Settings"));
  // The label carries the number of rows on offer, so this press also requires the new salary to
  // be the only one.
  user.press(QStringLiteral("Link rows to retirement (1)"));
  user.waitUntil([&] { return user.shows(QStringLiteral("No current end date")); }, QStringLiteral("the link dialog"));
  user.press(QStringLiteral("Link selected"));
  user.waitUntil(
      [&] {
        const engine::IncomePtr linked = openDraft(user)->incomes.back();
        // The id makes sure the last income is still the same salary, so an anchor on another row
        // cannot satisfy the wait.
        return linked->id == added->id && linked->endAnchor.has_value();
      },
      QStringLiteral("the salary linked in the draft"));
  const engine::IncomePtr linked = openDraft(user)->incomes.back();
  EXPECT_EQ(linked->endAnchor->userId, *added->ownerId);
  const auto milestone = openDraft(user)->milestones.forUser(*added->ownerId);
  ASSERT_TRUE(milestone && milestone->retirementYear);
  EXPECT_EQ(linked->endDate->year(), *milestone->retirementYear);
  // A milestone with a year but no month counts as January, hence the 1.
  EXPECT_EQ(linked->endDate->month(), milestone->retirementMonth.value_or(1));
  // Once linked, the salary is no longer offered, so the button with the count of 1 has to go.
  user.waitUntil([&] { return user.find<QPushButton>(QStringLiteral("Link rows to retirement (1)")) == nullptr; },
                 QStringLiteral("no more rows to link"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
