/*
 * Guards, compares and prints the weighted columns of a mix and derives the text key for the whole
 * mix. Each combo checks its own weight when built, while validateInvestmentCombos checks the sum,
 * so a mix needs both checks.
 */
#include "engine/simulation/investment_combo.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

InvestmentCombo::InvestmentCombo(std::string columnName, double weight)
    : columnName(std::move(columnName)), weight(weight) {
  // The range test is negated so that a NaN weight, for which both comparisons are false, is
  // rejected too.
  if (!(weight >= 0 && weight <= 1)) throw ArgumentError("Weight must be between 0 and 1", "weight");
}

bool InvestmentCombo::operator==(const InvestmentCombo& other) const {
  return columnName == other.columnName && std::fabs(weight - other.weight) < 1e-9;
}

std::string InvestmentCombo::toString() const {
  return "InvestmentCombo(columnName: " + columnName + ", weight: " + doubleText(weight) + ")";
}

void validateInvestmentCombos(std::span<const InvestmentCombo> combos) {
  double sum = 0;
  for (const InvestmentCombo& combo : combos) sum += combo.weight;
  // An empty mix sums to 0 and so throws. The tolerance absorbs rounding, as in ten weights of
  // 0.1.
  if (std::fabs(sum - 1.0) > 1e-9) {
    throw ArgumentError("Investment combo weights must sum to 1.0, got " + doubleText(sum), "investmentCombos");
  }
}

std::string investmentComboCacheKey(std::span<const InvestmentCombo> combos) {
  std::vector<std::string> parts;
  parts.reserve(combos.size());
  for (const InvestmentCombo& combo : combos) parts.push_back(combo.columnName + ":" + fixedText(combo.weight, 12));
  std::ranges::sort(parts);
  std::string key;
  for (size_t i = 0; i < parts.size(); ++i) key += (i == 0 ? "" : "|") + parts[i];
  return key;
}

}  // namespace kestrova::engine
