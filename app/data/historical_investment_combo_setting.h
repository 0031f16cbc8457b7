#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::app {

// One column of the historical performance dataset and its weight in a resampled simulation's
// stock or bond returns. The column is not checked here: the simulation rejects unknown ones.
struct HistoricalInvestmentComboSetting {
  std::string columnName;
  double weight = 1.0;

  // {"columnName", "weight"}.
  engine::Json toJson() const;
  bool operator==(const HistoricalInvestmentComboSetting&) const = default;
};

// The combos of a stored list. A value that is not a list, or one left empty once entries with a
// blank column name are dropped, gives `fallback`. A null column name reads as "" and a null
// weight as 1.0. TypeError for an entry that is not an object or a field of the wrong kind.
std::vector<HistoricalInvestmentComboSetting> readHistoricalInvestmentCombos(
    const engine::Json* list, const std::vector<HistoricalInvestmentComboSetting>& fallback);

engine::Json historicalInvestmentCombosJson(const std::vector<HistoricalInvestmentComboSetting>& combos);

}  // namespace kestrova::app
