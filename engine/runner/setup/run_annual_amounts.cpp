/*
 * Finds where a run keeps a flow's amount for a year, making that flow's row on first use.
 */
#include "engine/runner/setup/run_annual_amounts.h"

namespace kestrova::engine {

std::optional<double>* RunAnnualAmounts::keptIn(const FlowAnnualAmounts::Amounts& known, int64_t year) {
  const int64_t index = year - known.firstYear;
  if (index < 0 || index >= known.yearCount) return nullptr;
  std::vector<std::optional<double>>& byYear = worked_[known.slot];
  // Sized once to its full length, so places handed out earlier stay valid.
  if (byYear.empty()) byYear.resize(static_cast<size_t>(known.yearCount));
  return &byYear[static_cast<size_t>(index)];
}

}  // namespace kestrova::engine
