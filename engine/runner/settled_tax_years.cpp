/*
 * Keeps the figures that one tax year leaves for later use, each in a map by the year it was
 * recorded for. The record methods write under that year and the lookups apply their own offset:
 * two years back for MAGI, one for the capital loss carryforwards, none for the inflation index. A
 * year's figures must therefore be recorded before a later year asks for them.
 */
#include "engine/runner/settled_tax_years.h"

namespace kestrova::engine {

SettledTaxYears::SettledTaxYears(const std::vector<IrmaaMagiHistoryEntry>& irmaaHistory) {
  // If a year appears twice in the history, the later entry wins.
  for (const IrmaaMagiHistoryEntry& entry : irmaaHistory) {
    federalMagiByYear_.insert_or_assign(entry.year, IrmaaLookback{entry.filingStatus, entry.magi, entry.year});
  }
}

void SettledTaxYears::recordTaxInflationIndex(int64_t year, double index) {
  // The first positive index for a year stays; later calls for that year change nothing.
  if (index > 0) taxInflationIndexByYear_.try_emplace(year, index);
}

void SettledTaxYears::recordFederalMagi(int64_t year, std::optional<double> magi, TaxFilingStatus filingStatus) {
  // A missing or negative MAGI leaves an earlier entry for the year in place, including one from
  // the history.
  if (!magi || *magi < 0) return;
  federalMagiByYear_.insert_or_assign(year, IrmaaLookback{filingStatus, *magi, year});
}

void SettledTaxYears::recordCapitalLossCarryforward(int64_t year, const CapitalLossCarryforward& carried) {
  capitalLossCarryforwardByYear_.insert_or_assign(year, carried.withoutNegativeTerms());
}

void SettledTaxYears::recordStateCapitalLossCarryforward(int64_t year, const std::optional<std::string>& regionCode,
                                                         const CapitalLossCarryforward& carried) {
  // Without a region the year's entry is removed, so the next year does not pick up an amount
  // recorded earlier.
  if (!regionCode) {
    stateCapitalLossCarryforwardByYear_.erase(year);
    return;
  }
  stateCapitalLossCarryforwardByYear_.insert_or_assign(
      year,
      StateCapitalLossCarryforward{std::max(carried.longTerm, 0.0), *regionCode, std::max(carried.shortTerm, 0.0)});
}

std::optional<IrmaaLookback> SettledTaxYears::irmaaLookbackMagi(int64_t year) const {
  // For 2030 this reads the MAGI of 2028.
  const auto found = federalMagiByYear_.find(year - 2);
  if (found == federalMagiByYear_.end()) return std::nullopt;
  return found->second;
}

std::optional<CapitalLossCarryforward> SettledTaxYears::capitalLossCarryforwardFor(int64_t year) const {
  const auto found = capitalLossCarryforwardByYear_.find(year - 1);
  if (found == capitalLossCarryforwardByYear_.end()) return std::nullopt;
  // A recorded but empty carryforward comes back as zeros, which keeps it apart from a year that
  // was not recorded at all.
  if (found->second.isEmpty()) return CapitalLossCarryforward{0.0, 0.0};
  return found->second;
}

std::optional<StateCapitalLossCarryforward> SettledTaxYears::stateCapitalLossCarryforwardFor(int64_t year) const {
  const auto found = stateCapitalLossCarryforwardByYear_.find(year - 1);
  if (found == stateCapitalLossCarryforwardByYear_.end()) return std::nullopt;
  return found->second;
}

std::optional<double> SettledTaxYears::taxInflationIndexFor(int64_t year) const {
  const auto found = taxInflationIndexByYear_.find(year);
  if (found == taxInflationIndexByYear_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kestrova::engine
