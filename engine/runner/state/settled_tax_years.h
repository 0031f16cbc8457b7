#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/irmaa_magi_history_entry.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/tax_context.h"

namespace kestrova::engine {

// What a run remembers of the tax years it has settled, for the contexts of later years: the
// federal MAGI that the Medicare surcharge looks back at, the capital losses carried forward and
// the run's inflation index in each year.
class SettledTaxYears {
 public:
  // Starts from the plan's record of earlier years' MAGI; a later entry of a year wins. Room is
  // made for `runYears` more years at once, so that a run settling them grows no storage.
  explicit SettledTaxYears(const std::vector<IrmaaMagiHistoryEntry>& irmaaHistory, size_t runYears = 0);

  // Keeps the first index above 0 seen in a year.
  void recordTaxInflationIndex(int64_t year, double index);
  // Nothing for an absent or negative MAGI; replaces a year of the plan's history.
  void recordFederalMagi(int64_t year, std::optional<double> magi, TaxFilingStatus filingStatus);
  // A negative part counts as no loss left.
  void recordCapitalLossCarryforward(int64_t year, const CapitalLossCarryforward& carried);
  // Without a region the year carries nothing to the state.
  void recordStateCapitalLossCarryforward(int64_t year, const std::optional<std::string>& regionCode,
                                          const CapitalLossCarryforward& carried);

  // The MAGI of two years before `year`, which that year's surcharge is assessed on.
  std::optional<IrmaaLookback> irmaaLookbackMagi(int64_t year) const;
  // What the year before `year` carried forward; both parts 0 when it carried nothing.
  std::optional<CapitalLossCarryforward> capitalLossCarryforwardFor(int64_t year) const;
  std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforwardFor(int64_t year) const;
  // The run's inflation index in `year`, or none before the run reached it.
  std::optional<double> taxInflationIndexFor(int64_t year) const;

 private:
  // What one year settled.
  struct SettledYear {
    int64_t year = 0;
    std::optional<IrmaaLookback> federalMagi;
    std::optional<CapitalLossCarryforward> capitalLossCarryforward;
    std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforward;
    std::optional<double> taxInflationIndex;
  };

  // The year's entry, or null.
  const SettledYear* find(int64_t year) const;
  // The year's entry, made empty in its place when there is none.
  SettledYear& entryFor(int64_t year);

  // Ascending by year. A run asks every tax event about the latest years, so a look-up scans
  // from the end: a few entries instead of a tree's nodes.
  std::vector<SettledYear> years_;
};

}  // namespace kestrova::engine
