/*
 * Checks how a plan's stored view settings decide which projection columns and which members' age
 * columns show, and what a toggle, a preset or show-all writes back into the plan's draft. Most
 * tests call `open` to store a household and a plan and to subscribe to the providers, change the
 * choice through a notifier, run the queued turns and compare the visible lists with the fields of
 * the draft. The last two tests do without `open`: one asks for a plan id that was never stored,
 * the other covers the chart field, the baseline comparison and the empty columns.
 */
#include "app/state/projection/projection_view_state.h"

#include "app/state/core/state_test_support.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::household;
using testing::member;
using testing::runQueuedTurns;
using testing::StateTest;
using C = ProjectionColumn;
using Names = std::vector<std::string>;

class ProjectionViewStateTest : public StateTest {
 protected:
  // Stores the plan and opens its review as the projection tab would, with a household of A
  // (primary), B and C.
  void open(std::optional<engine::ProjectionViewSettings> settings, std::optional<std::string> primary = "A") {
    storeSettings(GlobalSettings{}.copyWith({.userContext = std::make_shared<const engine::UserAccountContext>(
                                                 household({member("A"), member("B"), member("C")}, primary))}));
    engine::FinancialPlan plan = emptyPlan("p");
    plan.projectionViewSettings = std::move(settings);
    storePlan(plan);
    // Holding the subscriptions in the fixture keeps the three providers listened to until the
    // test ends or clears the list.
    screens.push_back(container->listen(planReviewProvider("p"), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(projectionVisibleColumnsProvider("p"), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(projectionVisibleUserIdsProvider("p"), [](auto&&, auto&&) {}));
    // The review has to be loaded first; the queued turns then let the values that depend on it
    // catch up before a test reads them.
    settled(planReviewProvider("p"));
    runQueuedTurns();
  }

  ProjectionColumnSelection visible() { return container->read(projectionVisibleColumnsProvider("p")); }
  Names visibleIds() { return container->read(projectionVisibleUserIdsProvider("p")); }
  std::shared_ptr<ProjectionVisibleColumns> columns() {
    return container->notifier(projectionVisibleColumnsProvider("p"));
  }
  std::shared_ptr<ProjectionVisibleUserIds> members() {
    return container->notifier(projectionVisibleUserIdsProvider("p"));
  }
  engine::FinancialPlanPtr draft() { return container->read(draftPlanProvider("p")); }
  // Dereferences the view settings unchecked, so the draft must have some: after
  // `open(std::nullopt)` this works only once a toggle has stored them.
  std::optional<Names> storedFields() { return draft()->projectionViewSettings->selectedFields; }
  std::optional<Names> storedIds() { return draft()->projectionViewSettings->selectedUserAgeIds; }

  std::vector<reactive::Subscription> screens;
};

TEST_F(ProjectionViewStateTest, APlanWithoutAChoiceShowsTheDefaultsAndAToggleStoresThemWithTheColumn) {
  open(std::nullopt);
  // The 25 defaults become 26 columns once ficaTax is toggled on below.
  EXPECT_EQ(visible().size(), 25u);
  columns()->toggle(C::ficaTax);
  runQueuedTurns();
  // The first toggle writes out the whole visible list, not just the difference from the defaults.
  // ficaTax lands between irmaa and earlyWithdrawalPenalty rather than at the end, because the
  // stored order is the display order and not the order of the clicks.
  EXPECT_EQ(storedFields(), (Names{"year",
                                   "netWorth",
                                   "netWorthChange",
                                   "agi",
                                   "income",
                                   "capitalGain",
                                   "dividend",
                                   "cashInterest",
                                   "bondInterest",
                                   "bondPriceChange",
                                   "expenses",
                                   "withdrawal",
                                   "totalTax",
                                   "effectiveTaxRate",
                                   "marginalOrdinaryRate",
                                   "marginalLtcgRate",
                                   "federalIncomeTax",
                                   "stateIncomeTax",
                                   "localIncomeTax",
                                   "rmd",
                                   "rothConversion",
                                   "socialSecurityIncome",
                                   "socialSecurityTax",
                                   "irmaa",
                                   "ficaTax",
                                   "earlyWithdrawalPenalty"}));
  // A column toggle leaves the member choice unset, and unset still means that everyone is shown.
  EXPECT_EQ(storedIds(), std::nullopt);
  EXPECT_EQ(visible().size(), 26u);
  // The choice is an edit of the plan like any other.
  EXPECT_TRUE(settled(planReviewProvider("p")).isDirty());
}

TEST_F(ProjectionViewStateTest, TheOldInterestNameIsReplacedAndUnknownNamesAreKept) {
  open(engine::ProjectionViewSettings{.selectedFields = Names{"interest", "totalTax", "fromAnotherVersion"}});
  // Three stored names give five columns: interest turns into cashInterest and bondInterest,
  // totalTax stays, year and netWorth are added although they were not stored, and the unknown
  // name shows nothing.
  EXPECT_EQ(visible(),
            (ProjectionColumnSelection{C::year, C::netWorth, C::cashInterest, C::bondInterest, C::totalTax}));
  columns()->toggle(C::agi);
  runQueuedTurns();
  // The next toggle writes the replacement back, so interest is gone from the draft. The unknown
  // name has no display position and goes last, which keeps it from being lost.
  EXPECT_EQ(storedFields(),
            (Names{"year", "netWorth", "agi", "cashInterest", "bondInterest", "totalTax", "fromAnotherVersion"}));
}

TEST_F(ProjectionViewStateTest, TheFixedColumnsAndThePrimaryMemberCannotBeToggled) {
  open(std::nullopt);
  // Comparing this pointer later shows more than equal contents would: the refused toggles did not
  // even produce a new draft.
  const engine::FinancialPlanPtr before = draft();
  columns()->toggle(C::year);
  columns()->toggle(C::netWorth);
  members()->toggle("A");
  runQueuedTurns();
  EXPECT_EQ(draft(), before);
  EXPECT_FALSE(settled(planReviewProvider("p")).isDirty());
}

TEST_F(ProjectionViewStateTest, PresetsAndShowAllStoreTheirColumnsInDisplayOrder) {
  // Starts with a column outside the preset and a member choice, to tell what a preset replaces
  // from what it leaves alone.
  open(engine::ProjectionViewSettings{.selectedFields = Names{"ficaTax"}, .selectedUserAgeIds = Names{"B"}});
  columns()->applyPreset(ProjectionColumnPreset::accounts);
  runQueuedTurns();
  // The preset replaces the selection instead of adding to it, so ficaTax is gone, while the fixed
  // year and netWorth come along.
  EXPECT_EQ(storedFields(),
            (Names{"year", "netWorth", "realAssetValue", "totalLoanAmount", "totalCashValue",
                   "totalTaxableAccountValue", "totalTaxDeferredAccountValue", "totalTaxFreeAccountValue"}));
  EXPECT_EQ(storedIds(), Names{"B"});
  columns()->showAll();
  runQueuedTurns();
  EXPECT_EQ(visible().size(), 41u);
  // Show-all stores the full list of names rather than clearing the stored choice, which would
  // bring back the 25 defaults.
  EXPECT_EQ(storedFields()->size(), 41u);
}

TEST_F(ProjectionViewStateTest, TwoTogglesInOneTurnBothCount) {
  open(std::nullopt);
  columns()->toggle(C::ficaTax);
  // No queued turn runs between the two toggles, so the second has to build on the result of the
  // first. If it started from the 25 defaults again, it would store 26 columns and drop ficaTax;
  // together they must give 27.
  columns()->toggle(C::niit);
  runQueuedTurns();
  const auto shown = visible();
  EXPECT_EQ(shown.size(), 27u);
  EXPECT_NE(std::ranges::find(shown, C::ficaTax), shown.end());
  EXPECT_NE(std::ranges::find(shown, C::niit), shown.end());
}

TEST_F(ProjectionViewStateTest, AgeColumnsFollowTheHouseholdAndKeepIdsOfFormerMembers) {
  struct Case {
    const char* name;
    std::optional<Names> stored;
    Names shownBefore;
    const char* toggled;
    Names storedAfter;
  };
  // In the first case B is switched off from the full household, leaving A and C. In the second, X
  // is no longer in the household and is not shown, while the primary A is added after the stored
  // C. Switching B on then stores A, B and C in household order with X kept behind them.
  const std::vector<Case> cases = {
      {"nothing stored shows everyone", std::nullopt, {"A", "B", "C"}, "B", {"A", "C"}},
      {"a former member stays stored", Names{"C", "X"}, {"C", "A"}, "B", {"A", "B", "C", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh database and container, or plan "p" would carry over the draft of
    // the case before. The subscriptions belong to the old container and are dropped before it is
    // replaced.
    screens.clear();
    database = std::make_shared<TavorinDatabase>(TavorinDatabase::inMemory());
    container = makeContainer({});
    open(engine::ProjectionViewSettings{.selectedFields = Names{"agi"}, .selectedUserAgeIds = c.stored});
    EXPECT_EQ(visibleIds(), c.shownBefore);
    members()->toggle(c.toggled);
    runQueuedTurns();
    EXPECT_EQ(storedIds(), c.storedAfter);
    // The mirror of the column toggle: a member toggle leaves the stored columns as they were,
    // without even adding the fixed ones.
    EXPECT_EQ(storedFields(), Names{"agi"});
  }
}

TEST_F(ProjectionViewStateTest, WithoutAPrimaryIdTheFirstMemberIsAlwaysShown) {
  open(engine::ProjectionViewSettings{.selectedUserAgeIds = Names{"C"}}, std::nullopt);
  // With no primary id the household's first member, A, takes that place and is appended to the
  // stored C.
  EXPECT_EQ(visibleIds(), (Names{"C", "A"}));
  members()->toggle("A");
  runQueuedTurns();
  // A is shown without being part of the choice, so neither its display nor the refused toggle
  // writes it to the draft.
  EXPECT_EQ(storedIds(), Names{"C"});
}

TEST_F(ProjectionViewStateTest, UntilThePlansListHoldsThePlanTheDefaultsShow) {
  storeSettings(GlobalSettings{}.copyWith(
      {.userContext = std::make_shared<const engine::UserAccountContext>(household({member("A"), member("B")}, "A"))}));
  screens.push_back(container->listen(projectionVisibleColumnsProvider("missing"), [](auto&&, auto&&) {}));
  screens.push_back(container->listen(projectionVisibleUserIdsProvider("missing"), [](auto&&, auto&&) {}));
  // Both loads finish before the check, so the defaults seen below come from the plan's absence
  // and not from a load still under way.
  settled(globalSettingsProvider);
  settled(plansProvider);
  runQueuedTurns();
  EXPECT_EQ(container->read(projectionVisibleColumnsProvider("missing")).size(), 25u);
  EXPECT_EQ(container->read(projectionVisibleUserIdsProvider("missing")), (Names{"A", "B"}));
}

TEST_F(ProjectionViewStateTest, AppWideChoicesStartAtNetWorthComparingAndHiddenEmptyColumns) {
  EXPECT_EQ(container->read(projectionChartFieldProvider), C::netWorth);
  const auto chart = container->notifier(projectionChartFieldProvider);
  // Neither value is accepted as a chart field; the setter ignores them and the previous field
  // stays.
  for (C ignored : {C::year, C::interest}) {
    chart->set(ignored);
    EXPECT_EQ(container->read(projectionChartFieldProvider), C::netWorth);
  }
  chart->set(C::cashInterestRate);
  EXPECT_EQ(container->read(projectionChartFieldProvider), C::cashInterestRate);

  EXPECT_TRUE(container->read(projectionCompareBaselineProvider));
  container->notifier(projectionCompareBaselineProvider)->set(false);
  EXPECT_FALSE(container->read(projectionCompareBaselineProvider));

  EXPECT_FALSE(container->read(projectionShowEmptyColumnsProvider("p")));
  // The toggle returns the new value, and the choice is kept per plan id: turning it on for "p"
  // leaves "q" off.
  EXPECT_TRUE(container->notifier(projectionShowEmptyColumnsProvider("p"))->toggle());
  EXPECT_TRUE(container->read(projectionShowEmptyColumnsProvider("p")));
  EXPECT_FALSE(container->read(projectionShowEmptyColumnsProvider("q")));
}

}  // namespace
}  // namespace kestrova::app
