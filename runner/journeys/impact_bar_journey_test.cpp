// What an edit of a plan changes, as the user sees it in the band under the plan's header while
// the plan has unsaved changes, and the band's Discard, Save and Save as new plan; and the plan's
// simulation, run from the Simulation tab.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/charts/yearly_net_worth_percentile_chart.h"
#include "ui/results/plan_impact_bar.h"
#include "ui/results/scenario_projection_card.h"

namespace kestrova::runner::journeys {
namespace {

// A hidden bar is found as well, so callers ask for its visibility themselves. Only a window
// without any such bar ends the journey.
ui::PlanImpactBar* impactBar(Journey& user) {
  auto* bar = user.window().findChild<ui::PlanImpactBar*>(QStringLiteral("plan-impact-bar"));
  if (!bar) throw JourneyStuck("no impact bar in the window");
  return bar;
}

// The six chips, once both comparisons are in.
void waitForChips(Journey& user) {
  user.waitUntil(
      [&] {
        // The count matters as much as the status: a list that is still empty has no loading chip
        // either and would pass the second check alone.
        const auto& chips = impactBar(user)->input().chips;
        return impactBar(user)->isVisible() && chips.size() == 6 &&
               std::none_of(chips.begin(), chips.end(), [](const ui::ImpactChipView& chip) {
                 // Any state but loading will do, so a chip that ended without a figure does not
                 // hold up the wait.
                 return chip.status == app::PlanImpactMetricStatus::loading;
               });
      },
      QStringLiteral("the six impact chips"), 240'000);
}

// The name comes from the draft of the selected plan, so it includes edits that are not saved yet.
// That is why it can show that Discard brought the old name back.
std::string openPlanName(Journey& user) {
  const std::optional<std::string> id = user.state().read(app::effectiveSelectedPlanIdProvider);
  if (!id) throw JourneyStuck("no plan is open");
  return user.state().read(app::draftPlanProvider(*id))->name;
}

// Takes one plan through three edits, each ended in a different way: discarded, saved in place,
// and saved as another plan. Each part starts from what the one before left, so their order
// matters.
TEST(ImpactBarJourney, AnEditShowsItsImpactAndDiscardAndSaveEndTheDraft) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  // The bar exists before any edit but must stay hidden while the plan has no unsaved changes.
  EXPECT_FALSE(impactBar(user)->isVisible());

  editDraftName(user, QStringLiteral("Edited plan"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Draft change impact")); }, QStringLiteral("the impact bar"));
  waitForChips(user);
  // The labels are looked for only after the chips have finished loading, so one that is missing
  // here is not merely late.
  for (const char* label : {"End net worth", "Total taxes paid", "Legacy value", "Simulation success",
                            "Median simulation net worth", "Projection status"}) {
    EXPECT_TRUE(user.shows(QString::fromUtf8(label))) << label;
  }

  user.press(QStringLiteral("Discard"));
  user.waitUntil([&] { return !impactBar(user)->isVisible(); }, QStringLiteral("the bar to go after Discard"));
  EXPECT_EQ(openPlanName(user), "Reference plan");
  EXPECT_FALSE(openPlanIsDirty(user));

  editDraftName(user, QStringLiteral("Saved plan"));
  user.waitUntil([&] { return impactBar(user)->isVisible(); }, QStringLiteral("the impact bar again"));
  // Labels are matched whole, so this cannot press "Save as new plan", which stands in the same
  // bar.
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Plan changes saved.")); },
                 QStringLiteral("the saved message"));
  user.waitUntil([&] { return !impactBar(user)->isVisible(); }, QStringLiteral("the bar to go after Save"));
  EXPECT_FALSE(openPlanIsDirty(user));
  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Saved plan")); },
                 QStringLiteral("the saved name in the plans list"));

  // Save as new plan: the draft goes into a new plan, which opens; the plan it came from keeps
  // its saved values.
  editDraftName(user, QStringLiteral("Variant"));
  user.waitUntil([&] { return impactBar(user)->isVisible(); }, QStringLiteral("the impact bar for Save as new"));
  user.press(QStringLiteral("Save as new plan"));
  // Both halves are needed: the first says that a dialog is in front, the second that it is the
  // one asking for the name.
  user.waitUntil([&] { return user.top() != &user.window() && user.shows(QStringLiteral("New plan name")); },
                 QStringLiteral("the Save as new plan dialog"));
  auto* name = user.top()->findChild<QLineEdit*>();
  ASSERT_NE(name, nullptr);
  // The suggestion is built from the draft's name, "Variant", and not from the saved one, "Saved
  // plan".
  EXPECT_EQ(name->text(), "Variant (Copy)");
  // A name another plan has is refused, and the dialog stays.
  user.click(name);
  user.retype(QStringLiteral("Saved plan"));
  user.press(QStringLiteral("Save as new"));
  // "Saved plan" is taken by the plan this draft came from, so the name clashes even with the
  // draft's own source.
  user.waitUntil([&] { return user.shows(QStringLiteral("A plan named \"Saved plan\" already exists")); },
                 QStringLiteral("the name refused"));
  ASSERT_NE(user.top(), &user.window());
  user.click(name);
  user.retype(QStringLiteral("Budget variant"));
  user.press(QStringLiteral("Save as new"));
  user.waitUntil([&] { return user.top() == &user.window(); }, QStringLiteral("the dialog to close"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Saved as \"Budget variant\".")); },
                 QStringLiteral("the saved-as message"));
  // The selection moves to the new plan, and with it the draft that the name is read from.
  user.waitUntil([&] { return openPlanName(user) == "Budget variant"; }, QStringLiteral("the new plan to open"));
  EXPECT_FALSE(openPlanIsDirty(user));
  EXPECT_FALSE(impactBar(user)->isVisible());
  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Budget variant")); },
                 QStringLiteral("the new plan in the plans list"));
  // The source plan keeps its saved name, and the draft's name "Variant", which was never saved,
  // must not appear as a plan of its own.
  EXPECT_TRUE(listsPlan(user, QStringLiteral("Saved plan")));
  EXPECT_FALSE(listsPlan(user, QStringLiteral("Variant")));
  EXPECT_EQ(user.errorLog(), QString());
}

// Runs the simulation on an unedited plan and waits for its results to be drawn, not just for the
// run to begin.
TEST(SimulationJourney, ARunFromTheSimulationTabShowsThePercentilesAndAScenario) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  user.press(QStringLiteral("Simulation"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Run simulation")); }, QStringLiteral("the Simulation tab"));
  user.press(QStringLiteral("Run simulation"));
  user.waitUntil(
      [&] {
        // A chart on the screen may still be empty, so it must also have something to draw, and
        // the scenario card must have picked a run. The long limit leaves time for the whole
        // simulation.
        auto* chart = user.window().findChild<ui::YearlyNetWorthPercentileChart*>();
        auto* scenario = user.window().findChild<ui::ScenarioProjectionCard*>();
        return chart && chart->isVisible() && !chart->data().drawsNothing() && scenario && scenario->isVisible() &&
               scenario->selectedRun().has_value();
      },
      QStringLiteral("the percentile chart and the scenario card"), 240'000);
  EXPECT_TRUE(user.shows(QStringLiteral("Final Net Worth Distribution")));
  // The button's new label shows that the tab counts the run as done. The match is case-sensitive,
  // so the earlier "Run simulation" could not satisfy it.
  EXPECT_TRUE(user.shows(QStringLiteral("Re-run simulation")));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
