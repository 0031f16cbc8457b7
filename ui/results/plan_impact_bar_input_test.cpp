/*
 * Checks how plan comparison rows become the texts and tones of the impact bar's chips, without a
 * widget or a provider. Small builders make one row each, and the tests pass it to impactChipView,
 * or pass whole row lists to impactChipViews. The cases cover money, rates, status texts, failed
 * drafts, the choice between today's and future money, and lists that are still loading or have
 * failed.
 */
#include "ui/results/plan_impact_bar_input.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using app::MoneyDisplayMode;
using app::PlanImpactDeltas;
using app::PlanImpactMetricDelta;
using Id = app::PlanImpactMetricId;
using Status = app::PlanImpactMetricStatus;
using Rows = app::reactive::AsyncValue<PlanImpactDeltas>;

// The delta comes from today's values alone, even when future values are given, so its sign can
// differ from that of the future change.
PlanImpactMetricDelta money(Id id, double saved, double draft, std::optional<double> savedFuture = std::nullopt,
                            std::optional<double> draftFuture = std::nullopt) {
  return {.id = id,
          .label = "Row",
          .status = Status::available,
          .savedValue = saved,
          .draftValue = draft,
          .delta = draft - saved,
          .savedFutureValue = savedFuture,
          .draftFutureValue = draftFuture};
}

// Going through std::string compares the characters, not the two pointers. Equal texts give a
// delta of 0; different texts give none, because words have no numeric difference.
PlanImpactMetricDelta survival(const char* saved, const char* draft) {
  return {.id = Id::projectionSurvival,
          .label = "Projection status",
          .status = Status::available,
          .delta = std::string(saved) == draft ? std::optional(0.0) : std::nullopt,
          .savedText = saved,
          .draftText = draft};
}

// Works on its own copy and clears just the draft's side and the delta. The saved value and text
// stay, which the failed cases rely on.
PlanImpactMetricDelta draftFailed(PlanImpactMetricDelta row) {
  row.status = Status::failed;
  row.delta = std::nullopt;
  row.draftValue = std::nullopt;
  row.draftFutureValue = std::nullopt;
  row.draftText = "Failed";
  return row;
}

TEST(PlanImpactChips, ChangeTextsColoursAndSides) {
  struct Case {
    const char* name;
    PlanImpactMetricDelta row;
    QString change;
    ImpactTone tone;
    QString base;
    QString updated;
  };
  // The tone follows the sign of the change, not whether it is welcome: taxes going from 100,000
  // to 112,400 give +12,400, shown as "+$12K" and positive. Rates are fractions, so 0.82 to 0.87
  // reads as "+5.0%".
  const std::vector<Case> cases{
      {"net worth falls", money(Id::endNetWorth, 1'200'000, 1'150'000), "-$50K", ImpactTone::negative, "$1.20M",
       "$1.15M"},
      {"taxes rise", money(Id::totalTaxesPaid, 100'000, 112'400), "+$12K", ImpactTone::positive, "$100K", "$112K"},
      {"success rises", money(Id::simulationSuccessRate, 0.82, 0.87), "+5.0%", ImpactTone::positive, "82.0%", "87.0%"},
      {"unchanged", money(Id::legacyValue, 5'000, 5'000), "No change", ImpactTone::muted, "$5K", "$5K"},
      {"runs out now", survival("Survives", "Runs out"), "Survives -> Runs out", ImpactTone::muted, "Survives",
       "Runs out"},
      {"still survives", survival("Survives", "Survives"), "No change", ImpactTone::muted, "Survives", "Survives"},
      // Only the draft's run failed: the saved plan's side keeps its figure.
      {"draft failed", draftFailed(money(Id::endNetWorth, 1'200'000, 0)), "", ImpactTone::negative, "$1.20M", "Failed"},
      {"draft's status failed", draftFailed(survival("Survives", "Survives")), "", ImpactTone::negative, "Survives",
       "Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImpactChipView chip = impactChipView(c.row, MoneyDisplayMode::todayMoney);
    EXPECT_EQ(chip.changeText, c.change);
    EXPECT_EQ(chip.tone, c.tone);
    EXPECT_EQ(chip.baseText, c.base);
    EXPECT_EQ(chip.updatedText, c.updated);
  }
}

TEST(PlanImpactChips, FutureMoneyUsesTheFutureValuesWhereARowHasThem) {
  // Today's change is 1,100,000 - 1,000,000 = +100,000 and the future one is 1,900,000 - 2,000,000
  // = -100,000. With opposite signs, using the wrong pair of values cannot go unnoticed.
  const PlanImpactMetricDelta row = money(Id::endNetWorth, 1'000'000, 1'100'000, 2'000'000, 1'900'000);
  const ImpactChipView future = impactChipView(row, MoneyDisplayMode::futureMoney);
  EXPECT_EQ(future.baseText, "$2.00M");
  EXPECT_EQ(future.changeText, "-$100K");
  EXPECT_EQ(future.tone, ImpactTone::negative);
  EXPECT_EQ(impactChipView(row, MoneyDisplayMode::todayMoney).changeText, "+$100K");
  // Without future values the today's values stand in.
  EXPECT_EQ(impactChipView(money(Id::endNetWorth, 1'000, 2'000), MoneyDisplayMode::futureMoney).changeText, "+$1K");
}

TEST(PlanImpactChips, LoadingAndFailedListsShowTheirRowsInTheBarsOrder) {
  const auto chips =
      impactChipViews(Rows::loading(), Rows::error(std::make_exception_ptr(std::runtime_error("x")), "t"),
                      MoneyDisplayMode::todayMoney);
  std::vector<QString> labels;
  for (const auto& chip : chips) labels.push_back(chip.label);
  EXPECT_EQ(labels, (std::vector<QString>{"End net worth", "Total taxes paid", "Legacy value", "Simulation success",
                                          "Median simulation net worth", "Projection status"}));
  // The first list is loading and the second has failed, so chips 0 and 3 show that a chip takes
  // its status from its own list.
  EXPECT_EQ(chips[0].status, Status::loading);
  EXPECT_EQ(chips[0].baseText, "--");
  EXPECT_EQ(chips[3].status, Status::failed);
  EXPECT_EQ(chips[3].updatedText, "Failed");
  EXPECT_EQ(chips[3].tone, ImpactTone::negative);
  EXPECT_EQ(chips[3].message, "Simulation comparison is unavailable. Please try again.");
}

}  // namespace
}  // namespace kestrova::ui
