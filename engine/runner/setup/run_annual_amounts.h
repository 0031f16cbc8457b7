#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/runner/setup/flow_annual_amounts.h"

namespace kestrova::engine {

// The annual amounts of the plan's own flows and rules in one run: those the set-up worked out,
// and those the run works out on its own assumptions, each kept the first time it is asked for,
// since every occurrence of a flow in a year has the same.
class RunAnnualAmounts {
 public:
  RunAnnualAmounts(const FlowAnnualAmounts& prepared, bool asksThePlansAssumptions)
      : prepared_(prepared), asksThePlansAssumptions_(asksThePlansAssumptions), worked_(prepared.slotCount()) {}

  // The amount of `source`, a flow or rule, in `year`: the set-up's or the one kept, else
  // `workOut()`, kept for the plan's own flows and rules in the plan's years.
  template <typename Source, typename WorkOut>
  double amountOf(const Source& source, int64_t year, WorkOut&& workOut) {
    const FlowAnnualAmounts::Amounts* known = prepared_.find(source);
    if (known == nullptr) return workOut();
    if (const double* prepared = known->preparedIn(year, asksThePlansAssumptions_)) return *prepared;
    std::optional<double>* kept = keptIn(*known, year);
    if (kept == nullptr) return workOut();
    if (!*kept) *kept = workOut();
    return **kept;
  }

 private:
  // The place of `known`'s amount in `year`, empty until worked out; none outside the plan's
  // years. Out of line: most runs read the set-up's amounts.
  std::optional<double>* keptIn(const FlowAnnualAmounts::Amounts& known, int64_t year);

  const FlowAnnualAmounts& prepared_;
  bool asksThePlansAssumptions_;
  // By the set-up's places, then by year from each one's first.
  std::vector<std::vector<std::optional<double>>> worked_;
};

}  // namespace kestrova::engine
