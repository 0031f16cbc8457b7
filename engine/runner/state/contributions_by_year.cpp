/*
 * Keeps a run's contributions in one vector of year slots, sorted by year as far as they are in
 * use, with cleared spares behind. Look-ups search the used part by halves; adding a year takes a
 * spare, or appends one, and rotates it into place. Each slot owns its contributions through a
 * pointer, so references to them survive the moves.
 */
#include "engine/runner/state/contributions_by_year.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// The place of `year` among the years in use, or of the first later one.
size_t placeOfYear(const ContributionsByYear::Years& years, int64_t year) {
  const auto used = years.slots.begin() + static_cast<std::ptrdiff_t>(years.used);
  // Spares still carry the year they last had, so the search must end at the used slots.
  const auto place =
      std::lower_bound(years.slots.begin(), used, year, [](const auto& slot, int64_t of) { return slot.first < of; });
  return static_cast<size_t>(place - years.slots.begin());
}

}  // namespace

void ContributionsByYear::Years::clear() {
  for (size_t slot = 0; slot < used; ++slot) slots[slot].second->clear();
  used = 0;
}

YearContributions& ContributionsByYear::operator[](int64_t year) {
  auto& slots = years_->slots;
  const size_t place = placeOfYear(*years_, year);
  if (place < years_->used && slots[place].first == year) return *slots[place].second;
  // This may reallocate the slots, so the iterators below are taken only afterwards.
  if (years_->used == slots.size()) slots.emplace_back(year, std::make_unique<YearContributions>());
  slots[years_->used].first = year;
  // The spare moves into its place in year order; the contributions themselves stay put.
  const auto first = slots.begin() + static_cast<std::ptrdiff_t>(place);
  const auto spare = slots.begin() + static_cast<std::ptrdiff_t>(years_->used);
  // With 2024, 2026 and 2027 in use and 2025 in the spare, place is 1 and the order becomes 2024,
  // 2025, 2026, 2027.
  std::rotate(first, spare, spare + 1);
  ++years_->used;
  return *slots[place].second;
}

const YearContributions* ContributionsByYear::findBeforeLatest(int64_t year) const {
  const size_t place = placeOfYear(*years_, year);
  return place < years_->used && years_->slots[place].first == year ? years_->slots[place].second.get() : nullptr;
}

const YearContributions& ContributionsByYear::at(int64_t year) const {
  if (const YearContributions* contributions = find(year)) return *contributions;
  throw ArgumentError("No contributions in the year", "year");
}

}  // namespace kestrova::engine
