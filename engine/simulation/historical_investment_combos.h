#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/simulation/investment_combo.h"

namespace kestrova::engine {

// The stock and bond mixes of a resampled-history scenario; none for a market the scenario
// leaves out.
struct HistoricalInvestmentCombos {
  std::optional<std::vector<InvestmentCombo>> stocks;
  std::optional<std::vector<InvestmentCombo>> bonds;

  // Stocks come from "stockInvestmentCombos", else from the older "investmentCombos", unless
  // "includeCapitalGrowth" is false (TypeError when it is not a flag); bonds from
  // "bondInvestmentCombos" when `includeBondYield`. ArgumentError naming the parameter actually
  // read for a list that is empty or holds a bad column name or weight, and the weights' own check.
  static HistoricalInvestmentCombos fromFactoryParams(const Json& factoryParams, bool includeBondYield);
};

}  // namespace kestrova::engine
