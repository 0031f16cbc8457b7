/*
 * Checks the column and age-column selection through its public functions: the sizes of the
 * tables, reading stored choices, toggling, presets and writing back. Several tests run the full
 * round of read, toggle and write, because the order of the stored list and the survival of
 * unmatched names only show at the end of it. Expected lists are compared element by element, so a
 * change of order fails just as a missing entry does.
 */
#include "app/shaping/projection_view_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using C = ProjectionColumn;
using engine::ProjectionViewSettings;
using Names = std::vector<std::string>;

// Sets the column list alone; the age choice stays unset, so a case built with this exercises
// columns only.
ProjectionViewSettings storedFields(Names fields) {
  return {.selectedFields = std::move(fields)};
}

// The sizes catch a column added to or dropped from a table by accident. The unit checks include
// effectiveTaxRate, the exact value at which projectionFieldUnit switches from money to percent.
TEST(ProjectionViewSelectionTest, CatalogueListsAreTheirKnownSizes) {
  EXPECT_EQ(projectionColumnDisplayOrder().size(), 41u);
  EXPECT_EQ(chartableProjectionColumns().size(), 40u);
  EXPECT_EQ(chartableProjectionColumns().front(), C::netWorth);
  EXPECT_EQ(projectionFieldUnit(C::totalTax), ProjectionFieldUnit::money);
  EXPECT_EQ(projectionFieldUnit(C::effectiveTaxRate), ProjectionFieldUnit::percent);
  EXPECT_EQ(projectionFieldUnit(C::cashInterestRate), ProjectionFieldUnit::percent);
  EXPECT_EQ(projectionFieldUnit(C::year), ProjectionFieldUnit::money);
}

// Each case pairs stored settings with the exact list expected. The first two both lead to the
// defaults, by different routes: no settings at all, and settings whose column list is unset. The
// third has a list that is set but empty, which must not fall back to the defaults.
TEST(ProjectionViewSelectionTest, ReadsTheStoredChoiceOrTheDefaults) {
  struct Case {
    const char* name;
    std::optional<ProjectionViewSettings> stored;
    ProjectionColumnSelection expected;
  };
  const std::vector<Case> cases = {
      {"no view settings", std::nullopt, defaultVisibleProjectionColumns()},
      {"settings without a column list", ProjectionViewSettings{.selectedUserAgeIds = Names{"u1"}},
       defaultVisibleProjectionColumns()},
      {"an empty list shows only the two fixed columns", storedFields({}), {C::year, C::netWorth}},
      {"stored order is kept, duplicates once, unknown names dropped",
       storedFields({"totalTax", "fancyNewColumn", "agi", "totalTax", "netWorth"}),
       {C::year, C::netWorth, C::totalTax, C::agi}},
      {"the old combined interest stands for both interest columns",
       storedFields({"interest", "expenses"}),
       {C::year, C::netWorth, C::cashInterest, C::bondInterest, C::expenses}},
  };
  // The case name is printed on failure, as all cases share this one assertion.
  for (const auto& c : cases) EXPECT_EQ(visibleProjectionColumns(c.stored), c.expected) << c.name;
  EXPECT_EQ(defaultVisibleProjectionColumns().size(), 25u);
}

TEST(ProjectionViewSelectionTest, TogglingWritesDisplayOrderAndKeepsUnknownNames) {
  // A plan without a stored choice: toggling FICA tax writes the 25 defaults plus it, in
  // display order: FICA after IRMAA, before the early withdrawal penalty.
  const auto ficaOn = toggledProjectionColumn(visibleProjectionColumns(std::nullopt), C::ficaTax);
  const auto written = withVisibleProjectionColumns(std::nullopt, ficaOn);
  // ASSERT stops the test here if the list is missing, before the next line dereferences it.
  ASSERT_TRUE(written.selectedFields);
  EXPECT_EQ(*written.selectedFields, (Names{"year",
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
  // Writing columns must not create an age choice: an unset one has to stay unset, because that is
  // what shows every member.
  EXPECT_FALSE(written.selectedUserAgeIds.has_value());

  // An unknown stored name stays stored after the known ones; the old interest name does not.
  ProjectionViewSettings stored = storedFields({"fancyNewColumn", "interest", "agi"});
  // An empty age list, unlike an unset one, is a stored choice; the check after the write makes
  // sure it is still there and still empty.
  stored.selectedUserAgeIds = Names{};
  // Reading gives year, netWorth, cashInterest, bondInterest, agi; the toggle then removes agi.
  // The unknown name is not in this list, so only the stored settings passed to the write can
  // bring it back.
  const auto agiOff = toggledProjectionColumn(visibleProjectionColumns(stored), C::agi);
  const auto rewritten = withVisibleProjectionColumns(stored, agiOff);
  EXPECT_EQ(*rewritten.selectedFields, (Names{"year", "netWorth", "cashInterest", "bondInterest", "fancyNewColumn"}));
  EXPECT_EQ(rewritten.selectedUserAgeIds, Names{});
  // Reading the written settings again gives the same visible columns, with the unknown name still
  // hidden.
  EXPECT_EQ(visibleProjectionColumns(rewritten),
            (ProjectionColumnSelection{C::year, C::netWorth, C::cashInterest, C::bondInterest}));
}

// Toggling a fixed column must return the selection unchanged, order included. Toggling agi, which
// is present, removes it and leaves the fixed pair.
TEST(ProjectionViewSelectionTest, FixedColumnsNeverToggleAndPresetsShowExactlyTheirColumns) {
  const ProjectionColumnSelection selection = {C::year, C::netWorth, C::agi};
  EXPECT_EQ(toggledProjectionColumn(selection, C::year), selection);
  EXPECT_EQ(toggledProjectionColumn(selection, C::netWorth), selection);
  EXPECT_EQ(toggledProjectionColumn(selection, C::agi), (ProjectionColumnSelection{C::year, C::netWorth}));
  const auto assumptions =
      projectionColumnSelection(projectionColumnPresetColumns(ProjectionColumnPreset::assumptions));
  EXPECT_EQ(assumptions,
            (ProjectionColumnSelection{C::year, C::netWorth, C::inflationRate, C::capitalGrowthRate, C::dividendYield,
                                       C::bondYield, C::bondInterestYield, C::cashInterestRate}));
  // The overview preset names net worth itself; it still shows once.
  EXPECT_EQ(projectionColumnSelection(projectionColumnPresetColumns(ProjectionColumnPreset::overview)).size(), 12u);
}

// The primary member sits in the middle of the list on purpose of the ordering checks: a result
// that merely kept the input order would start with kid.
engine::UserAccountContext household() {
  engine::UserAccountContext context;
  context.users = {
      {.id = "kid", .birthYear = 2010}, {.id = "ana", .birthYear = 1980}, {.id = "ben", .birthYear = 1982}};
  context.primaryUserId = "ana";
  return context;
}

std::vector<std::string> idsOf(const std::vector<engine::UserProfile>& users) {
  std::vector<std::string> ids;
  for (const auto& user : users) ids.push_back(user.id);
  return ids;
}

TEST(ProjectionViewSelectionTest, AgeColumnsPutThePrimaryMemberFirstAndAlwaysShowIt) {
  // Kept in a local because the functions under test take a pointer to the household.
  const auto members = household();
  EXPECT_EQ(idsOf(orderedProjectionUsers(&members)), (Names{"ana", "kid", "ben"}));
  EXPECT_TRUE(orderedProjectionUsers(nullptr).empty());

  EXPECT_EQ(visibleProjectionUserIds(std::nullopt, &members), (Names{"ana", "kid", "ben"}));
  // One current member and one id outside the household, without the primary: reading must drop
  // gone and append ana.
  const ProjectionViewSettings stored{.selectedUserAgeIds = Names{"ben", "gone"}};
  EXPECT_EQ(visibleProjectionUserIds(stored, &members), (Names{"ben", "ana"}));

  EXPECT_EQ(toggledProjectionUserId({"ana", "ben"}, "ana", &members), (Names{"ana", "ben"}));
  // The toggle yields ben, ana, kid. Writing reorders that to ana, kid, ben and then adds gone
  // from the stored settings.
  const auto withKid = toggledProjectionUserId({"ben", "ana"}, "kid", &members);
  const auto written = withVisibleProjectionUserIds(stored, &members, withKid);
  EXPECT_EQ(written.selectedUserAgeIds, (Names{"ana", "kid", "ben", "gone"}));
  EXPECT_FALSE(written.selectedFields.has_value());
}

}  // namespace
}  // namespace kestrova::app
