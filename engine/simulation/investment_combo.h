#pragma once

#include <span>
#include <string>

namespace kestrova::engine {

// One historical return column and its share of a mix.
struct InvestmentCombo {
  std::string columnName;
  double weight = 0;

  // ArgumentError("Weight must be between 0 and 1", "weight") for a weight below 0 or above 1.
  InvestmentCombo(std::string columnName, double weight);

  // Same column, weights within 1e-9.
  bool operator==(const InvestmentCombo& other) const;
  // "InvestmentCombo(columnName: sp500, weight: 0.6)".
  std::string toString() const;
};

// ArgumentError naming "investmentCombos" unless the weights sum to 1.0 within 1e-9:
// "Investment combo weights must sum to 1.0, got <sum>".
void validateInvestmentCombos(std::span<const InvestmentCombo> combos);

// The key under which a mix's growth index is shared: "column:weight" with 12 decimals per
// combo, sorted and joined with "|", so the order of the combos does not matter.
std::string investmentComboCacheKey(std::span<const InvestmentCombo> combos);

}  // namespace kestrova::engine
