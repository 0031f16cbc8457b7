/*
 * Drives the impact bar as a user would: a fixture stores a plan, opens a window with the bar in
 * it, edits the draft through the plan review provider and then reads the bar's chips, labels and
 * buttons. The comparisons run on fake runners behind manual timers, so a test sees the loading
 * state first and the results after it calls compare(). Queued turns must run after each edit or
 * resize before the widgets are read. Further checks cover cut texts, colours in the light and
 * dark themes, and the discard and save actions.
 */
#include "ui/results/plan_impact_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/state/core/engine_data_folders.h"
#include "app/state/core/manual_timers_test_support.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/plan_impact_test_support.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/snack_bar.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using namespace std::chrono_literals;
using app::testing::runQueuedTurns;
using app::testing::share;

// A resolver that finishes with no folder, so neither of the two engine data folders leads to a
// real directory during the tests.
app::DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

class PlanImpactBarTest : protected app::testing::CountingImpactRunners, public app::testing::StateTest {
 protected:
  // CountingImpactRunners is listed as the first base, so it is already constructed when this
  // initializer calls projection() and simulation(). Swapping the two bases would break that
  // order.
  PlanImpactBarTest()
      : StateTest({app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{noFolder(), noFolder()}),
                   app::planImpactProjectionRunnerProvider.overrideWithValue(projection()),
                   app::planImpactSimulationRunnerProvider.overrideWithValue(simulation()),
                   app::delaySchedulerProvider.overrideWithValue(timers.scheduler())}) {}

  void SetUp() override {
    // The plan is stored before anything listens to the providers, so the review of "p1" finds it
    // when it first loads.
    storePlan(engine::testing::planOf(2030, 2032));
    screens.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    const engine::CurrentFinancialState state{
        .currentDate = engine::DateTime::utc(2030),
        .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 50000.0)}};
    // A fatal failure here ends SetUp and GoogleTest then skips the test body, so no test goes on
    // with a null bar.
    ASSERT_FALSE(
        run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    screens.push_back(container->listen(app::planReviewProvider("p1"), [](auto&&, auto&&) {}));
    settled(app::planReviewProvider("p1"));
    window.resize(1100, 400);
    snacks = new SnackBarHost(&window);
    bar = new PlanImpactBar(*container, "p1", &window);
    bar->resize(1100, 300);
    // A child widget counts as visible only when its window is shown, so without this the
    // isVisible() checks on the bar could not succeed.
    window.show();
    runQueuedTurns();
  }

  app::PlanReviewState review() { return settled(app::planReviewProvider("p1")); }
  // The patch goes onto a copy of the current draft, so a second edit in the same test builds on
  // the first instead of starting again from the saved plan.
  void edit(const engine::FinancialPlanPatch& patch) {
    container->notifier(app::planReviewProvider("p1"))->updateDraftPlan(share(review().draftPlan->copyWith(patch)));
    runQueuedTurns();
  }
  // Lets the comparisons run to their end.
  void compare() {
    // The comparisons wait on the delay scheduler, which the manual timers replace. Time has to be
    // moved on by hand first; only then can the two impact providers be waited for.
    timers.advance(350ms);
    settled(app::planProjectionImpactProvider("p1"));
    settled(app::planSimulationImpactProvider("p1"));
    runQueuedTurns();
  }
  QPushButton* button(const char* key) { return bar->findChild<QPushButton*>(QString::fromUtf8(key)); }
  std::vector<ImpactChip*> shownChips() {
    std::vector<ImpactChip*> shown;
    for (ImpactChip* chip : bar->findChildren<ImpactChip*>()) {
      // Visibility is asked relative to the bar, so a chip counts by its own state even if the bar
      // itself is hidden.
      if (chip->isVisibleTo(bar)) shown.push_back(chip);
    }
    return shown;
  }

  app::testing::ManualTimers timers;
  std::vector<app::reactive::Subscription> screens;
  // The window owns the snack bar host and the bar, so the two raw pointers below must not be
  // deleted. As members go before base classes, the bar is destroyed while the container it refers
  // to still exists.
  QWidget window;
  SnackBarHost* snacks = nullptr;
  PlanImpactBar* bar = nullptr;
};

TEST_F(PlanImpactBarTest, AnIncomeEditShowsSixChipsThatFillInAfterTheComparison) {
  EXPECT_FALSE(bar->isVisible());
  edit({.incomes = std::vector{app::testing::income("i1")}});
  EXPECT_TRUE(bar->isVisible());
  ASSERT_EQ(shownChips().size(), 6u);
  // No timer has been advanced yet, so the chips are there with their labels but without results.
  EXPECT_EQ(bar->input().chips[0].status, app::PlanImpactMetricStatus::loading);

  compare();
  const auto& chips = bar->input().chips;
  ASSERT_EQ(chips.size(), 6u);
  EXPECT_EQ(chips[0].label, "End net worth");
  // Future money, the settings' default: 1,440,000 against 1,500,000.
  EXPECT_EQ(chips[0].changeText, "-$60K");
  EXPECT_EQ(chips[5].label, "Projection status");
  EXPECT_EQ(chips[5].changeText, "No change");
  EXPECT_EQ(shownChips().size(), 6u);
  EXPECT_EQ(testing::controlsWithoutNameOrKey(bar), QStringList());
}

// Every label and button of the widget that shows is as wide as its text needs, and no elided
// label cuts its text; what is cut is listed.
QStringList cutTexts(const QWidget* widget) {
  QStringList cut;
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(widget) || label->text().isEmpty()) continue;
    // An elided label shortens its own text to fit, so its width says nothing about a cut; the
    // shown text is compared with the full one instead. Plain labels are measured against their
    // size hint, except those that wrap, which may be narrower and grow in height.
    if (const auto* elided = dynamic_cast<const ElidedLabel*>(label)) {
      if (elided->text() != elided->fullText()) cut << elided->fullText();
    } else if (!label->wordWrap() && label->width() < label->sizeHint().width()) {
      cut << label->text();
    }
  }
  for (const QPushButton* button : widget->findChildren<QPushButton*>()) {
    if (button->isVisibleTo(widget) && button->width() < button->sizeHint().width()) cut << button->text();
  }
  return cut;
}

// In the narrowest window (800 wide, less the navigation rail) the subtitle goes under the title,
// the actions stay beside it, and no chip cuts its label or change, in both themes; with the
// sidebar open the actions take their own line.
TEST_F(PlanImpactBarTest, InANarrowWindowNothingInTheBandIsCut) {
  edit({.incomes = std::vector{app::testing::income("i1")}});
  compare();
  for (const bool dark : {false, true}) {
    // Holds the theme for one turn of the loop, so the bar is laid out and measured again under
    // each theme.
    testing::AppliedTheme applied(testing::defaultTheme(dark));
    // The height follows what the bar needs at this width, with a floor of 400, so that a lack of
    // height is not what cuts a text.
    bar->resize(720, std::max(bar->heightForWidth(720), 400));
    runQueuedTurns();
    EXPECT_FALSE(bar->actionsBelow()) << dark;
    EXPECT_EQ(cutTexts(bar), QStringList()) << dark;
  }
  bar->resize(480, std::max(bar->heightForWidth(480), 500));
  runQueuedTurns();
  EXPECT_TRUE(bar->actionsBelow());
  EXPECT_EQ(cutTexts(bar), QStringList());
  // Going back to the wide size checks that the layout also returns from the narrow arrangement,
  // not just that it can enter it.
  bar->resize(1100, 300);
  runQueuedTurns();
  EXPECT_FALSE(bar->actionsBelow());
  EXPECT_EQ(cutTexts(bar), QStringList());

  // The widest label and the widest change text the chips carry.
  ImpactChip chip;
  for (const auto& [label, change] :
       {std::pair{"Median simulation net worth", "+$1.25M"}, std::pair{"Projection status", "Survives -> Runs out"}}) {
    chip.render({.label = QString::fromUtf8(label),
                 .status = app::PlanImpactMetricStatus::available,
                 .changeText = QString::fromUtf8(change),
                 .baseText = QStringLiteral("$12.35M"),
                 .updatedText = QStringLiteral("$13.60M")});
    chip.adjustSize();
    chip.show();
    runQueuedTurns();
    EXPECT_EQ(cutTexts(&chip), QStringList()) << label;
  }
}

// The contrast of two colours as the web's accessibility guidelines define it, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& colour) {
    const auto channel = [](double value) {
      return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
  };
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

TEST_F(PlanImpactBarTest, AFailedChipReadsInTheThemesErrorColourInBothThemes) {
  // The draft's projection fails: its four chips read "Failed", on the draft's side only.
  edit({.name = "Broken", .incomes = std::vector{app::testing::income("i1")}});
  compare();
  ASSERT_EQ(bar->input().chips[0].status, app::PlanImpactMetricStatus::failed);
  EXPECT_EQ(bar->input().chips[0].updatedText, QStringLiteral("Failed"));
  EXPECT_NE(bar->input().chips[0].baseText, QStringLiteral("Failed"));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppTheme theme = testing::defaultTheme(dark);
    const testing::AppliedTheme applied(theme);
    auto* chip = bar->findChild<ImpactChip*>(QStringLiteral("impact-chip-End net worth"));
    ASSERT_NE(chip, nullptr);
    QLabel* change = nullptr;
    // The label is found by its text, so this also fails when the chip no longer shows "Failed" at
    // all.
    for (QLabel* label : chip->findChildren<QLabel*>()) {
      if (label->text() == QStringLiteral("Failed")) change = label;
    }
    ASSERT_NE(change, nullptr);
    const QColor error(theme.scheme.error);
    EXPECT_TRUE(testing::sameColour(testing::textColourOf(*change), error));
    for (IconGlyph* icon : chip->findChildren<IconGlyph*>()) {
      // Hidden icons are skipped, because a chip may hold icons for states it is not in and their
      // colour is not seen.
      if (icon->isVisibleTo(chip)) {
        EXPECT_TRUE(testing::sameColour(testing::textColourOf(*icon), error));
      }
    }
    // Normal text on the chip's surface needs 4.5 to 1.
    EXPECT_GE(contrastRatio(error, QColor(theme.scheme.surfaceContainerHigh)), 4.5);
  }
}

// A gain reads in green 700 (#388E3C) in both themes; a loss in the theme's error colour.
TEST_F(PlanImpactBarTest, AGainReadsInGreen700InBothThemes) {
  // A new income lowers the end net worth by 60,000; 500 runs raise the success rate from 82 % to 87 %.
  edit({.incomes = std::vector{app::testing::income("i1")}});
  // Starts from the draft's own settings so that the run count is the one setting that changes.
  app::SimulationSettings settings = review().draftSimulationSettings;
  settings.runCount = 500;
  container->notifier(app::planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
  runQueuedTurns();
  compare();
  const auto& chips = bar->input().chips;
  ASSERT_EQ(chips.size(), 6u);
  ASSERT_EQ(chips[0].changeText, "-$60K");
  ASSERT_EQ(chips[3].changeText, "+5.0%");
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppTheme theme = testing::defaultTheme(dark);
    const testing::AppliedTheme applied(theme);
    // Finds the chip by the label in its object name, then the text label inside it. A missing
    // chip or text gives null, which the asserts catch before the colour is read.
    const auto change = [this](const QString& label, const QString& text) -> QLabel* {
      auto* chip = bar->findChild<ImpactChip*>(QStringLiteral("impact-chip-") + label);
      for (QLabel* shown : chip ? chip->findChildren<QLabel*>() : QList<QLabel*>()) {
        if (shown->text() == text) return shown;
      }
      return nullptr;
    };
    QLabel* gain = change(QStringLiteral("Simulation success"), QStringLiteral("+5.0%"));
    ASSERT_NE(gain, nullptr);
    // The gain is compared with a fixed colour and the loss with the theme's, so the loop shows
    // that one stays the same while the other follows the theme.
    EXPECT_TRUE(testing::sameColour(testing::textColourOf(*gain), QColor(0x38, 0x8E, 0x3C)));
    QLabel* loss = change(QStringLiteral("End net worth"), QStringLiteral("-$60K"));
    ASSERT_NE(loss, nullptr);
    EXPECT_TRUE(testing::sameColour(testing::textColourOf(*loss), QColor(theme.scheme.error)));
  }
}

TEST_F(PlanImpactBarTest, AViewOnlyChangeShowsNoChipsButItsNote) {
  edit({.projectionViewSettings = engine::ProjectionViewSettings{.selectedFields = std::vector<std::string>{"age"}}});
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(shownChips().empty());
  const auto* note = bar->findChild<QLabel*>(QStringLiteral("plan-impact-note"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "Projection view selection changed.");
  // One second is well past the 350 ms that compare() waits, so an empty list of projection runs
  // means none was started, not that one is still due.
  timers.advance(1s);
  EXPECT_TRUE(projections.empty());
}

TEST_F(PlanImpactBarTest, DiscardRestoresTheSavedPlanAndHidesTheBar) {
  edit({.incomes = std::vector{app::testing::income("i1")}});
  QTest::mouseClick(button("discard-plan-changes-button"), Qt::LeftButton);
  runQueuedTurns();
  EXPECT_FALSE(review().isDirty());
  EXPECT_TRUE(review().draftPlan->incomes.empty());
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(PlanImpactBarTest, SaveStoresTheDraftAndSaysSo) {
  edit({.incomes = std::vector{app::testing::income("i1")}});
  QTest::mouseClick(button("save-plan-changes-button"), Qt::LeftButton);
  // Saving finishes asynchronously. Waiting for both flags avoids reading the review while the
  // save is still under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !review().isDirty() && !review().saving; }));
  runQueuedTurns();
  EXPECT_EQ(review().savedPlan->incomes.size(), 1u);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(snacks->text(), "Plan changes saved.");
}

TEST_F(PlanImpactBarTest, WhileSavingEveryActionIsDisabledAndSaveSaysSo) {
  // The input is rendered directly, which holds the bar in the saving state without having to
  // catch a real save halfway.
  PlanImpactBarInput saving{.shown = true, .calculationChanges = false, .note = "x", .saving = true};
  bar->render(saving);
  for (const char* key : {"discard-plan-changes-button", "save-plan-changes-button", "save-as-new-plan-button"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(button(key)->isEnabled());
  }
  EXPECT_EQ(button("save-plan-changes-button")->text(), "Saving...");
}

}  // namespace
}  // namespace kestrova::ui
