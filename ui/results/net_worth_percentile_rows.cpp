/*
 * Builds the rows of the net worth table from a result's final percentiles. The display mode picks
 * the set of values, and rankingBasisFor names the ranking that goes with it; the runs passed in
 * should be ranked on that basis, or amounts and depletion years would follow different rankings.
 * Percentile keys are texts: they are sorted by number, then turned into whole numbers to find the
 * run and the label.
 */
#include "ui/results/net_worth_percentile_rows.h"

#include <algorithm>

#include "app/shaping/decimal_text.h"
#include "app/shaping/formatting.h"
#include "engine/simulation/simulation_run_ranking.h"

namespace kestrova::ui {

namespace {

double numberOr0(const std::string& text) {
  return app::parseDecimal(text).value_or(0);
}

// "10" gives 10, while "12.5" or unreadable text gives 0, and that 0 is then used for both the run
// and the label.
int wholeOr0(const std::string& text) {
  const auto value = app::parseDecimal(text);
  return value && *value == static_cast<int>(*value) ? static_cast<int>(*value) : 0;
}

// Takes the most exact date there is: the terminating event, else the last snapshot, else the end
// of the run.
int64_t depletionYear(const engine::SimulationRunResult& run) {
  if (run.terminationEventTime) return run.terminationEventTime->year();
  if (run.lastSnapshotDate) return run.lastSnapshotDate->year();
  return run.endedAt.year();
}

}  // namespace

engine::SimulationRunRankingBasis rankingBasisFor(app::MoneyDisplayMode mode) {
  return mode == app::MoneyDisplayMode::todayMoney ? engine::SimulationRunRankingBasis::inflationAdjusted
                                                   : engine::SimulationRunRankingBasis::nominal;
}

std::vector<NetWorthPercentileRow> netWorthPercentileRows(const engine::SimulationResult& result,
                                                          const std::map<int, engine::SimulationRunResult>& runs,
                                                          app::MoneyDisplayMode mode) {
  const auto& values = mode == app::MoneyDisplayMode::todayMoney
                           ? result.metrics.finalNetWorthInflationAdjustedPercentiles
                           : result.metrics.finalNetWorthPercentiles;
  std::vector<std::string> keys;
  for (const auto& [key, value] : values) keys.push_back(key);
  // Compared as numbers because as text "5" would rank above "10"; equal numbers keep their order.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return numberOr0(a) > numberOr0(b); });
  std::vector<NetWorthPercentileRow> rows;
  for (const std::string& key : keys) {
    const int percentile = wholeOr0(key);
    const auto run = runs.find(percentile);
    // A depleted run replaces the amount, whatever it is; a percentile without a run shows its
    // amount.
    const QString netWorth = run != runs.end() && engine::simulationRunRanOutOfFunds(run->second)
                                 ? QStringLiteral("depleted %1").arg(depletionYear(run->second))
                                 : QString::fromStdString(app::formatCurrencyWhole(values.at(key)));
    rows.push_back({QString::fromStdString(app::percentileLabel(percentile)), netWorth});
  }
  return rows;
}

}  // namespace kestrova::ui
