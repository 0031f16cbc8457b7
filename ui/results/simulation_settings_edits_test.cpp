/*
 * Pins how text typed into a settings field becomes new settings, and how mixes, the seeded
 * allocation and the summary texts are derived. Each test builds its own settings, passes them to
 * the free functions and checks what comes back, so the tests share no state and can run in any
 * order. An edit has three outcomes to tell apart: settings to save, neither settings nor error,
 * or an error without settings. Many expectations rest on the defaults of a fresh
 * SimulationSettings, so a changed default can fail tests here while the edit functions stay the
 * same.
 */
#include "ui/results/simulation_settings_edits.h"

#include <gtest/gtest.h>

#include "engine/state/investment_summary_account.h"

namespace kestrova::ui {
namespace {

using app::SimulationSettings;

// Seed and run count are set together because each edit is checked against the other's stored
// value. The 250 runs make the text "250" the unchanged case and are the count the seed limit
// below is worked out for.
SimulationSettings withSeed(std::optional<int64_t> seed, int64_t runs = 250) {
  SimulationSettings settings;
  settings.randomSeed = seed;
  settings.runCount = runs;
  return settings;
}

TEST(SimulationSettingsEdits, RunCountTakesWholeNumbersUpToTheEnginesLimit) {
  struct Case {
    QString text;
    std::optional<int64_t> saved;
    bool refused;
  };
  // Text that is no positive whole number is dropped silently, while a count above 100,000 is
  // refused with a message. Both leave saved empty, so the refused flag is what separates them.
  const std::vector<Case> cases{
      {"500", 500, false},
      {" 80 ", 80, false},
      {"0", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"250", std::nullopt, false},  // the stored count: nothing to save
      {"100000", 100000, false},
      {"100001", std::nullopt, true},
      {"1000000000", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const SettingsEdit edit = editRunCount(withSeed(std::nullopt), c.text);
    // The explicit std::optional gives both branches a common type; a missing edit then compares
    // equal to the table's nullopt.
    EXPECT_EQ(edit.settings ? std::optional(edit.settings->runCount) : std::nullopt, c.saved);
    EXPECT_EQ(!edit.error.isEmpty(), c.refused);
  }
  EXPECT_EQ(editRunCount(withSeed(std::nullopt), "1000000000").error, "Run count must be at most 100,000.");
}

TEST(SimulationSettingsEdits, ASeedMustLeaveRoomForEveryRunsSeed) {
  // 9,223,372,036,854,775,807 - 249 * 1,048,583 = 9,223,372,036,593,678,640: the largest base of 250 runs.
  const SettingsEdit largest = editRandomSeed(withSeed(42), "9223372036593678640");
  // An ASSERT, since the next line dereferences the optional and must not run without settings.
  ASSERT_TRUE(largest.settings);
  EXPECT_EQ(largest.settings->randomSeed, 9223372036593678640);
  // With a base one higher, the last of the 250 runs would need seed 2^63, one past the 64-bit
  // maximum.
  EXPECT_EQ(editRandomSeed(withSeed(42), "9223372036593678641").error, "This seed is too large for the run count.");
  EXPECT_FALSE(editRandomSeed(withSeed(42), "9223372036593678641").settings);
  // One run more and the stored largest base no longer fits.
  EXPECT_FALSE(editRunCount(withSeed(9223372036593678640), "251").error.isEmpty());
  // Fewer runs need less room: 248 steps of 1,048,583 end 1,048,583 below the maximum.
  EXPECT_TRUE(editRunCount(withSeed(9223372036593678640), "249").settings);
  // Too long for 64 bits: not a number at all, so not taken and not told.
  const SettingsEdit tooLong = editRandomSeed(withSeed(42), "99999999999999999999");
  EXPECT_FALSE(tooLong.settings);
  EXPECT_TRUE(tooLong.error.isEmpty());
}

TEST(SimulationSettingsEdits, BlankClearsTheSeedAndTheFloorOnlyWhenOneIsStored) {
  const SettingsEdit cleared = editRandomSeed(withSeed(42), " ");
  ASSERT_TRUE(cleared.settings);
  EXPECT_EQ(cleared.settings->randomSeed, std::nullopt);
  // With no seed stored there is nothing to clear, so blank text gives no edit.
  EXPECT_FALSE(editRandomSeed(withSeed(std::nullopt), "").settings);

  const SettingsEdit floor = editTerminalNetWorthFloor(SimulationSettings{}, "1000000");
  ASSERT_TRUE(floor.settings);
  EXPECT_EQ(floor.settings->terminalNetWorthFloor, 1'000'000);
  // Works on the result of the first edit, because a floor has to be stored before blank text can
  // clear it.
  const SettingsEdit noFloor = editTerminalNetWorthFloor(*floor.settings, "");
  ASSERT_TRUE(noFloor.settings);
  EXPECT_EQ(noFloor.settings->terminalNetWorthFloor, std::nullopt);
  EXPECT_FALSE(editTerminalNetWorthFloor(SimulationSettings{}, "").settings);
}

TEST(SimulationSettingsEdits, RatesTakeNumbersAndDeviationsNoNegatives) {
  struct Case {
    RateField field;
    QString text;
    std::optional<double> stored;
  };
  // Nullopt has three causes here: text that is empty or no number, a negative where the field
  // needs at least 0, and a value equal to the default. So "-2" is taken for the mean but not for
  // the deviation, and "6.5" is a valid rate that merely matches the stored 0.065.
  const std::vector<Case> cases{
      {RateField::inflationMean, "-2", -0.02},         {RateField::inflationStdDev, "-2", std::nullopt},
      {RateField::inflationStdDev, "5", 0.05},         {RateField::cashInterestRate, "", std::nullopt},
      {RateField::dividendYield, "abc", std::nullopt}, {RateField::bondInterestYield, "-1", std::nullopt},
      {RateField::bondYieldMean, "-1", -0.01},         {RateField::capitalGrowthMean, "6.5", std::nullopt},  // stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const auto edited = editRate(SimulationSettings{}, c.field, c.text);
    // Doubles are compared exactly, so the conversion from percent has to give the same double as
    // the literal, such as 0.05 for "5".
    EXPECT_EQ(edited ? std::optional(rateValue(edited->assumptions, c.field)) : std::nullopt, c.stored);
  }
}

// "-0" reads as -0.0: as a number the stored 0, though its JSON text differs.
TEST(SimulationSettingsEdits, MinusZeroWhereZeroIsStoredIsNothingToSave) {
  SimulationSettings settings;
  settings.terminalNetWorthFloor = 0.0;
  settings.assumptions.bondYield.mean = 0.0;
  EXPECT_FALSE(editTerminalNetWorthFloor(settings, "-0").settings);
  EXPECT_FALSE(editRate(settings, RateField::bondYieldMean, "-0"));
}

TEST(SimulationSettingsEdits, TheOverrideIsSeededFromTheAccountsWeightedByBalance) {
  const auto account = [](const std::string& id, double balance, double stock, double bond, double cash) {
    return std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
        .allocation = engine::EntityAllocation::fromLists(
            {engine::EntityType::stock, engine::EntityType::bond, engine::EntityType::cash}, {stock, bond, cash}),
        .id = id,
        .name = id,
        .totalBalance = balance});
  };
  engine::CurrentFinancialState state{.currentDate = engine::DateTime::utc(2030)};
  // The balances differ so that weighting shows: a plain mean of 0.8 and 0.4 would give stock 0.6,
  // which is also the fallback, instead of 0.50.
  state.investmentAccounts = {account("a", 100'000, 0.8, 0.2, 0), account("b", 300'000, 0.4, 0.4, 0.2)};
  // Stock (80,000 + 120,000) / 400,000, bond (20,000 + 120,000) / 400,000, cash 60,000 / 400,000.
  const auto seeded = seededAllocationOverride(&state);
  EXPECT_NEAR(seeded.stock, 0.50, 1e-12);
  EXPECT_NEAR(seeded.bond, 0.35, 1e-12);
  EXPECT_NEAR(seeded.cash, 0.15, 1e-12);

  const auto fallback = seededAllocationOverride(nullptr);
  EXPECT_EQ(fallback.stock, 0.6);
  EXPECT_EQ(fallback.cash, 0.1);
}

TEST(SimulationSettingsEdits, SizeGroupsShowAsOneEntryOnlyWhileTheirColumnsAgree) {
  SimulationSettings settings;
  // The two deciles are the columns of large_cap. Their weights are equal, so the entry shows the
  // sum, 0.2 + 0.2 as 40, not the 20 of one column.
  settings.stockInvestmentCombos = {{"stock_d9", 0.2}, {"stock_d10", 0.2}, {"sp500", 0.6}};
  MixValues values = stockMixValues(settings);
  EXPECT_NEAR(values.at("large_cap"), 40, 1e-9);
  EXPECT_NEAR(values.at("sp500"), 60, 1e-9);

  // The deciles still total 0.4 but differ. Showing 40 would lose the split, since saving spreads
  // a group equally and would turn 0.25 and 0.15 into 0.2 each.
  settings.stockInvestmentCombos = {{"stock_d9", 0.25}, {"stock_d10", 0.15}, {"sp500", 0.6}};
  values = stockMixValues(settings);
  EXPECT_EQ(values.at("large_cap"), 0);
  EXPECT_EQ(values.size(), 5u);  // the deciles show under no entry

  // A column that no fixed entry stands for gets its own entry after the five fixed ones, hence
  // index 5, with the column name as its label.
  settings.stockInvestmentCombos = {{"sp500", 0.5}, {"my_series", 0.5}};
  const auto entries = stockMixEntries(settings);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[5].label, "my_series");
  EXPECT_EQ(entries[5].tooltip, "Percent allocated to the custom historical stock series my_series.");
  EXPECT_EQ(stockMixValues(settings).at("my_series"), 50);
}

TEST(SimulationSettingsEdits, ASavedMixSpreadsGroupsOverTheirColumns) {
  const auto entries = stockMixEntries(SimulationSettings{});
  MixValues values;
  values.insertOrAssign("sp500", 60);
  values.insertOrAssign("large_cap", 40);
  // Only two of the five entries have a value, and the others add no combo. The result is one
  // combo for sp500 and two for large_cap, each with 40 / 2 = 20 percent.
  const auto combos = mixCombosFrom(entries, values);
  ASSERT_TRUE(combos);
  ASSERT_EQ(combos->size(), 3u);
  EXPECT_EQ((*combos)[0], (app::HistoricalInvestmentComboSetting{"sp500", 0.6}));
  EXPECT_EQ((*combos)[1].columnName, "stock_d9");
  EXPECT_NEAR((*combos)[1].weight, 0.2, 1e-12);
  EXPECT_EQ((*combos)[2].columnName, "stock_d10");

  // Replaces the 60 under the same key. The total is now 10 points short, far outside the 0.5
  // tolerance, so no combos come back at all.
  values.insertOrAssign("sp500", 50);  // totals 90
  EXPECT_FALSE(mixCombosFrom(entries, values));
}

TEST(SimulationSettingsEdits, SummaryTexts) {
  // The defaults behind the figures are 6.5% price growth and a 3.5% dividend yield, which gives
  // 0.035 / 4 = 0.00875 a quarter.
  SimulationSettings settings;
  // 1.065 × 1.00875^4 − 1 = 0.10277 to five places.
  EXPECT_NEAR(impliedTotalGrowth(settings.assumptions), 0.10277, 5e-6);
  EXPECT_EQ(summaryPercent(impliedTotalGrowth(settings.assumptions)), "10.28%");
  EXPECT_EQ(simulationRunSummaryLine(settings), "6.5% price CAGR · 3.0% mean inflation · 5 more");
  EXPECT_EQ(investmentAllocationSummaryValue(settings), "Account settings");

  settings.mode = app::SimulationMode::resampled;
  EXPECT_EQ(simulationRunSummaryLine(settings), "Historical returns · Account settings · 1 more");
  // Only the mode changes; the 60 / 30 / 10 are the override's default fractions, which stay out
  // of the summary until this mode is set.
  settings.investmentAllocationMode = app::SimulationInvestmentAllocationMode::overrideAllInvestmentAccounts;
  EXPECT_EQ(investmentAllocationSummaryValue(settings), "Stock 60% / Bond 30% / Cash 10%");
}

}  // namespace
}  // namespace kestrova::ui
