/*
 * Keeps one entry per tax year in a vector sorted by year and answers later years from it. The
 * record methods reach their entry through `entryFor`, which inserts a missing year in its place;
 * the look-ups go through `find`, two years back for the MAGI, one year back for losses and in the
 * year itself for the index. Both scans stop early and so depend on the ascending order.
 */
#include "engine/runner/state/settled_tax_years.h"

#include <algorithm>
#include <iterator>

namespace kestrova::engine {

SettledTaxYears::SettledTaxYears(const std::vector<IrmaaMagiHistoryEntry>& irmaaHistory, size_t runYears) {
  years_.reserve(irmaaHistory.size() + runYears);
  for (const IrmaaMagiHistoryEntry& entry : irmaaHistory) {
    entryFor(entry.year).federalMagi = IrmaaLookback{entry.filingStatus, entry.magi, entry.year};
  }
}

const SettledTaxYears::SettledYear* SettledTaxYears::find(int64_t year) const {
  // Stops at the first entry below `year`, as none before it can match: among 2021, 2023 and 2024,
  // a search for 2022 passes two entries and ends at 2021.
  for (auto entry = years_.rbegin(); entry != years_.rend() && entry->year >= year; ++entry) {
    if (entry->year == year) return &*entry;
  }
  return nullptr;
}

SettledTaxYears::SettledYear& SettledTaxYears::entryFor(int64_t year) {
  auto later = years_.end();
  while (later != years_.begin() && std::prev(later)->year >= year) --later;
  if (later != years_.end() && later->year == year) return *later;
  // `later` is the first entry after `year`, or the end, so inserting before it keeps the order.
  // An insertion can move the other entries, so a returned reference is good only until the next
  // call.
  return *years_.insert(later, SettledYear{.year = year});
}

void SettledTaxYears::recordTaxInflationIndex(int64_t year, double index) {
  // Returns before `entryFor`, so a rejected index leaves no empty entry behind.
  if (index <= 0) return;
  SettledYear& settled = entryFor(year);
  // After 1.29 for 2029, a later 1.5 for that year changes nothing.
  if (!settled.taxInflationIndex) settled.taxInflationIndex = index;
}

void SettledTaxYears::recordFederalMagi(int64_t year, std::optional<double> magi, TaxFilingStatus filingStatus) {
  if (!magi || *magi < 0) return;
  entryFor(year).federalMagi = IrmaaLookback{filingStatus, *magi, year};
}

void SettledTaxYears::recordCapitalLossCarryforward(int64_t year, const CapitalLossCarryforward& carried) {
  entryFor(year).capitalLossCarryforward = carried.withoutNegativeTerms();
}

void SettledTaxYears::recordStateCapitalLossCarryforward(int64_t year, const std::optional<std::string>& regionCode,
                                                         const CapitalLossCarryforward& carried) {
  if (!regionCode) {
    // Clears what an earlier call recorded for the same year.
    entryFor(year).stateCapitalLossCarryforward.reset();
    return;
  }
  // Each part is floored on its own: 300 long-term and -10 short-term are kept as 300 and 0.
  entryFor(year).stateCapitalLossCarryforward =
      StateCapitalLossCarryforward{std::max(carried.longTerm, 0.0), *regionCode, std::max(carried.shortTerm, 0.0)};
}

std::optional<IrmaaLookback> SettledTaxYears::irmaaLookbackMagi(int64_t year) const {
  const SettledYear* settled = find(year - 2);
  return settled ? settled->federalMagi : std::nullopt;
}

std::optional<CapitalLossCarryforward> SettledTaxYears::capitalLossCarryforwardFor(int64_t year) const {
  const SettledYear* settled = find(year - 1);
  // A year without a record gives none, while a recorded year with no loss left gives two zeros.
  if (!settled || !settled->capitalLossCarryforward) return std::nullopt;
  if (settled->capitalLossCarryforward->isEmpty()) return CapitalLossCarryforward{0.0, 0.0};
  return settled->capitalLossCarryforward;
}

std::optional<StateCapitalLossCarryforward> SettledTaxYears::stateCapitalLossCarryforwardFor(int64_t year) const {
  const SettledYear* settled = find(year - 1);
  return settled ? settled->stateCapitalLossCarryforward : std::nullopt;
}

std::optional<double> SettledTaxYears::taxInflationIndexFor(int64_t year) const {
  const SettledYear* settled = find(year);
  return settled ? settled->taxInflationIndex : std::nullopt;
}

}  // namespace kestrova::engine
