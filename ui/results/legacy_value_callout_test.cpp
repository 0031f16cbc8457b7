/*
 * Checks the callout in two layers. The first two tests run tables of cases through
 * legacyValueCalloutText and need no widget; the last builds callouts under an applied theme and
 * reads the colours of their labels. All take their estimates from estimateOf, which varies only
 * the net-of-tax value, so a different amount or change comes from that value, the index or the
 * mode.
 */
#include "ui/results/legacy_value_callout.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using Mode = app::MoneyDisplayMode;

// The balance, years and tax year reappear word for word in the note the first test expects, so a
// change here must be made there too.
engine::LegacyValueEstimate estimateOf(double netOfTax) {
  return {.taxDeferredBalance = 800'000, .distributionYears = 10, .netOfTaxLegacyValue = netOfTax, .taxYear = 2060};
}

TEST(LegacyValueCalloutTest, ValueFollowsTheDisplayModeWhileTheNoteKeepsTheNominalBalance) {
  struct Case {
    const char* name;
    Mode mode;
    double index;
    const char* value;
  };
  // The same 2,500,000 goes into each case: 2,500,000 / 2 gives $1.25M in today's money, while
  // future money ignores the index of 2.
  const std::vector<Case> cases = {
      {"future money", Mode::futureMoney, 2.0, "$2.50M"},
      {"today's money", Mode::todayMoney, 2.0, "$1.25M"},
      {"an index of 0 leaves it unconverted", Mode::todayMoney, 0.0, "$2.50M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No saved plan is passed, so the change must be absent in each case, whatever the mode.
    const auto text =
        legacyValueCalloutText({.estimate = estimateOf(2'500'000), .relativeInflationIndex = c.index, .mode = c.mode});
    EXPECT_EQ(text.value, c.value);
    EXPECT_EQ(text.change, std::nullopt);
    EXPECT_EQ(text.note,
              "Estimate: traditional (tax-deferred) balance of $800K drawn down over 10 years, taxed at 2060 federal "
              "rates only (no state or estate tax).");
  }
}

TEST(LegacyValueCalloutTest, ChangeAgainstTheSavedPlan) {
  // The draft leaves 2,500,000 net of tax, in today's money.
  struct Case {
    double index;
    double saved;
    // Empty stands for a saved plan whose index is unknown, which makes the draft's index serve
    // both sides.
    std::optional<double> savedIndex;
    std::optional<std::string> change;
    // Stays false where no change is expected, since the flag is set only along with a change
    // text.
    bool negative;
  };
  const std::vector<Case> cases = {
      {1.0, 2'400'000, 1.0, "+$100K vs saved plan", false},
      {1.0, 2'600'000, 1.0, "-$100K vs saved plan", true},
      {1.0, 2'500'000, 1.0, std::nullopt, false},
      // A change that rounds to $0 is none.
      {1.0, 2'499'999.7, 1.0, std::nullopt, false},
      // Each side by its own index: 2,500,000 / 1.0 against 3,000,000 / 2.0.
      {1.0, 3'000'000, 2.0, "+$1.00M vs saved plan", false},
      // Without the saved plan's index the draft's stands in: 2,500,000 / 2 against 2,400,000 / 2.
      {2.0, 2'400'000, std::nullopt, "+$50K vs saved plan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    const auto text = legacyValueCalloutText({.estimate = estimateOf(2'500'000),
                                              .relativeInflationIndex = c.index,
                                              .mode = Mode::todayMoney,
                                              .baselineEstimate = estimateOf(c.saved),
                                              .baselineRelativeInflationIndex = c.savedIndex});
    EXPECT_EQ(text.change, c.change);
    EXPECT_EQ(text.changeIsNegative, c.negative);
  }
}

// The gain and loss colours are the theme's of the brightness in use, also once the theme has
// changed under a callout already shown.
TEST(LegacyValueCalloutTest, TheChangeIsColouredByItsSign) {
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  testing::AppliedTheme applied(light);
  // Future money leaves the amounts undivided, so the changes are +100,000 here and -100,000 for
  // the loss.
  const LegacyValueCallout gain(
      {.estimate = estimateOf(2'500'000), .mode = Mode::futureMoney, .baselineEstimate = estimateOf(2'400'000)});
  const LegacyValueCallout loss(
      {.estimate = estimateOf(2'500'000), .mode = Mode::futureMoney, .baselineEstimate = estimateOf(2'600'000)});
  const LegacyValueCallout alone({.estimate = estimateOf(2'500'000), .mode = Mode::futureMoney});
  // Asserted rather than expected, because the colour checks dereference these pointers.
  ASSERT_NE(gain.change(), nullptr);
  ASSERT_NE(loss.change(), nullptr);
  EXPECT_EQ(testing::textColourOf(*gain.change()), light.positiveValue());
  EXPECT_EQ(testing::textColourOf(*loss.change()), light.negativeValue());
  // The callouts are not rebuilt: the new colours have to reach labels that were made under the
  // light theme.
  applied.switchTo(dark);
  EXPECT_EQ(testing::textColourOf(*gain.change()), dark.positiveValue());
  EXPECT_EQ(testing::textColourOf(*loss.change()), dark.negativeValue());
  // Without a saved plan there is no change label at all, not an empty one, and the amount still
  // shows.
  EXPECT_EQ(alone.change(), nullptr);
  EXPECT_EQ(alone.value()->text(), QStringLiteral("$2.50M"));
}

}  // namespace
}  // namespace kestrova::ui
