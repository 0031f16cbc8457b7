/*
 * Checks the naming, creation, labels and messages of the Roth strategy list through its public
 * functions. The helpers build the input: scheduled() and named() make bare strategies, and
 * accounts() reads investment accounts out of a JSON plan through the engine's test support. The
 * expected texts are written out in full, so a change of wording in the code has to be made here
 * as well.
 */
#include "ui/editors/roth_strategies.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

// The name doubles as the id. Start and end year are left unset, which is why the subtitle test
// below expects "Plan start–Plan end".
engine::RothConversionStrategyPtr scheduled(std::string name, bool disabled = false) {
  return std::make_shared<const engine::ScheduledRothConversion>(
      engine::RothConversionParams{.strategyId = name, .name = name, .disabled = disabled},
      std::vector<engine::RothConversionScheduleEntry>{});
}

std::vector<engine::RothConversionStrategyPtr> named(std::initializer_list<const char*> names) {
  std::vector<engine::RothConversionStrategyPtr> strategies;
  for (const char* name : names) strategies.push_back(scheduled(name));
  return strategies;
}

std::vector<engine::InvestmentAccountPtr> accounts(const char* json) {
  return engine::testing::stateOf(json, DateTime::utc(2026, 1, 1)).investmentAccounts;
}

// The brokerage account comes first and is neither source nor destination, so a pick of the plain
// first account would fail the tests. Of the two eligible sources, "ira" stands before "k401" and
// is the expected default.
const char* const iraAndRoth = R"json({"investmentAccounts": [
  {"id": "brk", "name": "Brokerage", "type": "taxableInvestment", "balance": 1000.0, "allocation": {"stock": 1.0}},
  {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 1000.0, "allocation": {"stock": 1.0}},
  {"id": "k401", "name": "401(k)", "type": "traditional401k", "balance": 1000.0, "allocation": {"stock": 1.0}},
  {"id": "roth", "name": "Roth IRA", "type": "rothIRA", "balance": 1000.0, "allocation": {"stock": 1.0}}]})json";

// The cases cover an empty list, a raised number, text after the number, a leading zero, a highest
// number that is not the last, names without a number, a blank name and a number too long for 64
// bits.
TEST(RothStrategiesTest, TheNextNameRaisesTheLastNumberOfItsPattern) {
  const std::pair<std::vector<engine::RothConversionStrategyPtr>, const char*> cases[] = {
      {named({}), "Roth Conversion 1"},
      {named({"Roth Conversion 1"}), "Roth Conversion 2"},
      {named({"Ladder 2030"}), "Ladder 2031"},
      {named({"Phase 2 (high)"}), "Phase 3 (high)"},
      {named({"Roth Conversion 07"}), "Roth Conversion 8"},
      {named({"A1", "A5", "A2"}), "A6"},
      {named({"Early years"}), "Early years 2"},
      {named({"Early years", "Early years 2"}), "Early years 3"},
      {named({"  "}), "Roth Conversion 2"},
      {named({"Run 99999999999999999999999"}), "Run 99999999999999999999999 2"},
  };
  // The last name is printed on failure because it sets the pattern; an empty list has no back()
  // to read.
  for (const auto& [strategies, next] : cases) {
    EXPECT_EQ(nextDefaultRothName(strategies), next) << (strategies.empty() ? "" : strategies.back()->name);
  }
}

TEST(RothStrategiesTest, TheFirstStrategyConvertsNothingInTheStartYearOnly) {
  const auto first = newRothStrategy({}, accounts(iraAndRoth), "id1", 2026);
  const auto* fixed = dynamic_cast<const engine::ScheduledRothConversion*>(first.get());
  // Stops the test here, since the lines below dereference the pointer. The cast also gives null
  // for a null strategy, so this covers both no strategy and one of another kind.
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->name, "Roth Conversion 1");
  EXPECT_EQ(fixed->sourceAccountIds, std::vector<std::string>{"ira"});
  EXPECT_EQ(fixed->destinationAccountId, "roth");
  EXPECT_EQ(fixed->startYear, std::optional<int64_t>(2026));
  EXPECT_EQ(fixed->endYear, std::optional<int64_t>(2026));
  EXPECT_EQ(fixed->schedule, (std::vector<engine::RothConversionScheduleEntry>{{2026, 0}}));
  EXPECT_FALSE(fixed->disabled);
}

// The next strategy follows a disabled fill-bracket one: same kind, rate, maximum, years and
// inflation flag, enabled; a source deleted since gives way to the first eligible one.
TEST(RothStrategiesTest, ALaterStrategyFollowsTheLastOne) {
  const auto last = std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = "old",
                                   .name = "Roth Conversion 1",
                                   .sourceAccountIds = {"deleted"},
                                   .destinationAccountId = "roth",
                                   .startYear = 2028,
                                   .endYear = 2035,
                                   .inflationAdjusted = true,
                                   .disabled = true},
      0.24, 50000);
  // The start year passed in, 2026, differs from the last strategy's 2028 on purpose: the expected
  // years 2028 to 2035 show that it is not used for a later strategy.
  const auto next = newRothStrategy({last}, accounts(iraAndRoth), "id2", 2026);
  const auto* bracket = dynamic_cast<const engine::FillBracketRothConversion*>(next.get());
  ASSERT_NE(bracket, nullptr);
  EXPECT_EQ(bracket->name, "Roth Conversion 2");
  EXPECT_EQ(bracket->strategyId, "id2");
  EXPECT_EQ(bracket->targetTopRate, 0.24);
  EXPECT_EQ(bracket->maxAnnualConversion, std::optional(50000.0));
  EXPECT_EQ(bracket->startYear, std::optional<int64_t>(2028));
  EXPECT_EQ(bracket->endYear, std::optional<int64_t>(2035));
  EXPECT_TRUE(bracket->inflationAdjusted);
  EXPECT_FALSE(bracket->disabled);
  // "deleted" is not among the accounts, so the copied list becomes empty and "ira", the first
  // eligible source, fills it.
  EXPECT_EQ(bracket->sourceAccountIds, std::vector<std::string>{"ira"});
}

TEST(RothStrategiesTest, AMissingAccountKindIsNamed) {
  const char* const onlyIra =
      R"({"investmentAccounts": [{"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 1.0,
                                 "allocation": {"stock": 1.0}}]})";
  const char* const onlyRoth =
      R"({"investmentAccounts": [{"id": "roth", "name": "Roth", "type": "rothIRA", "balance": 1.0,
                                 "allocation": {"stock": 1.0}}]})";
  EXPECT_EQ(rothPrerequisiteMessage(accounts(iraAndRoth)), std::nullopt);
  EXPECT_EQ(rothPrerequisiteMessage(accounts(onlyIra)),
            QStringLiteral("Add a Roth IRA on the Current Financials page before adding a strategy."));
  EXPECT_EQ(rothPrerequisiteMessage(accounts(onlyRoth)),
            QStringLiteral("Add a tax-deferred account on the Current Financials page before adding a strategy."));
  EXPECT_EQ(rothPrerequisiteMessage({}),
            QStringLiteral(
                "Add a tax-deferred account and a Roth IRA on the Current Financials page before adding a strategy."));
  // Creation is refused in the same case in which the message above asks for a Roth IRA.
  EXPECT_EQ(newRothStrategy({}, accounts(onlyIra), "id", 2026), nullptr);
}

TEST(RothStrategiesTest, TheSummaryCountsTheEnabledOnesWhenSomeAreNot) {
  EXPECT_EQ(rothStrategiesSummary({}), QStringLiteral("None"));
  EXPECT_EQ(rothStrategiesSummary({scheduled("a")}), QStringLiteral("1 strategy"));
  EXPECT_EQ(rothStrategiesSummary({scheduled("a"), scheduled("b", true), scheduled("c")}),
            QStringLiteral("3 strategies · 2 enabled"));
  // The copy must still be a fixed amount after the flag changes, so the subtitle checks the kind
  // and the flag together.
  const auto disabled = rothStrategyWithDisabled(*scheduled("a"), true);
  EXPECT_EQ(rothStrategySubtitle(*disabled), QStringLiteral("Fixed amount • Plan start–Plan end • Disabled"));
}

}  // namespace
}  // namespace kestrova::ui
