#pragma once

#include <QString>
#include <map>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "engine/simulation/simulation_result.h"
#include "engine/simulation/simulation_run_ranking_basis.h"

namespace kestrova::ui {

struct NetWorthPercentileRow {
  QString percentile;
  QString netWorth;
  bool operator==(const NetWorthPercentileRow&) const = default;
};

// The final net worth at each computed percentile, highest first, in the display mode's money;
// "depleted" and the year where the percentile's representative run ran out of money. Empty
// without final percentiles.
std::vector<NetWorthPercentileRow> netWorthPercentileRows(const engine::SimulationResult& result,
                                                          const std::map<int, engine::SimulationRunResult>& runs,
                                                          app::MoneyDisplayMode mode);

// The ranking that stands for the display mode: inflation-adjusted in today's money.
engine::SimulationRunRankingBasis rankingBasisFor(app::MoneyDisplayMode mode);

}  // namespace kestrova::ui
