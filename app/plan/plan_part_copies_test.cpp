/*
 * Checks that editedCopy returns an object of the same kind as its input with only the edited
 * field changed. Each test builds one object of each kind, edits a field through the base class,
 * and compares the JSON of copy and original. Because the JSON is written by the concrete object,
 * a copy that lost its kind's own fields would show up as a difference.
 */
#include "app/plan/plan_part_copies.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

using namespace engine;

// endAnchor stays unset here, so the edit below adds a field the original's document lacks.
const AutoInvestmentParams investmentFields{
    .id = "rule", .name = "Rule", .sourceCashEntityId = "checking_cash", .targetInvestmentAccountId = "ira"};
const RothConversionParams rothFields{.strategyId = "roth",
                                      .name = "Roth",
                                      .sourceAccountIds = {"ira", "401k"},
                                      .destinationAccountId = "roth-ira",
                                      .startYear = 2030};

// Each kind's copy keeps its kind and its own fields: only the edited field differs in the document.
TEST(EditedCopyTest, AutoInvestmentsKeepTheirKind) {
  const std::vector<std::shared_ptr<const AutoInvestment>> investments{
      std::make_shared<const FixedAmountAutoInvestment>(investmentFields,
                                                        FixedAmountAutoInvestment::Params{.amount = 750}),
      std::make_shared<const IncomePercentageAutoInvestment>(
          investmentFields,
          IncomePercentageAutoInvestment::Params{.incomePercentage = 0.1, .incomeSourceIds = {"pay"}})};
  for (const auto& investment : investments) {
    SCOPED_TRACE(investment->strategyType());
    const auto copy = editedCopy(*investment, [](AutoInvestment& edited) { edited.endAnchor = DateAnchor{"A", 0}; });
    Json actual = copy->toJson();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(actual["endAnchor"], (DateAnchor{"A", 0}.toJson()));
    actual.erase("endAnchor");
    // Holds only while toJson leaves out an unset endAnchor; a null entry in the original would
    // make this fail.
    EXPECT_EQ(actual, investment->toJson());
    EXPECT_FALSE(investment->endAnchor.has_value());
  }
}

TEST(EditedCopyTest, RothConversionStrategiesKeepTheirKind) {
  const std::vector<std::shared_ptr<const RothConversionStrategy>> strategies{
      std::make_shared<const ScheduledRothConversion>(rothFields,
                                                      std::vector<RothConversionScheduleEntry>{{2030, 9000}}),
      std::make_shared<const FillBracketRothConversion>(rothFields, 0.22, 40000.0),
      std::make_shared<const EffectiveRateRothConversion>(rothFields, 0.15)};
  for (const auto& strategy : strategies) {
    SCOPED_TRACE(strategy->strategyType());
    const auto copy = editedCopy(*strategy, [](RothConversionStrategy& edited) { edited.sourceAccountIds = {"ira"}; });
    Json expected = strategy->toJson();
    // The original lists two accounts, "ira" and "401k", so the shortened list proves the edit
    // took effect.
    expected["sourceAccountIds"] = Json::array({"ira"});
    EXPECT_EQ(copy->toJson(), expected);
  }
}

}  // namespace
}  // namespace kestrova::app
