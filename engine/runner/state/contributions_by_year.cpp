#include "engine/runner/state/contributions_by_year.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// The place of `year` among the years in use, or of the first later one.
size_t placeOfYear(const ContributionsByYear::Years& years, int64_t year) {
  const auto used = years.slots.begin() + static_cast<std::ptrdiff_t>(years.used);
  const auto place =
      std::lower_bound(years.slots.begin(), used, year, [](const auto& slot, int64_t of) { return slot.first < of; });
  return static_cast<size_t>(place - years.slots.begin());
}

}  // namespace

size_t YearContributions::placeOf(std::string_view ownerId) {
  for (size_t place = 0; place < used_; ++place) {
    if (owners_[place].ownerId == ownerId) return place;
  }
  if (used_ == owners_.size()) owners_.emplace_back();
  owners_[used_].ownerId.assign(ownerId);
  return used_++;
}

const YearContributions::ByType* YearContributions::find(std::string_view ownerId) const {
  const auto owner = std::find_if(begin(), end(), [&](const Owner& entry) { return entry.ownerId == ownerId; });
  return owner != end() ? &owner->byType : nullptr;
}

void YearContributions::clear() {
  for (size_t place = 0; place < used_; ++place) owners_[place].byType.clear();
  used_ = 0;
}

void ContributionsByYear::Years::clear() {
  for (size_t slot = 0; slot < used; ++slot) slots[slot].second->clear();
  used = 0;
}

YearContributions& ContributionsByYear::operator[](int64_t year) {
  auto& slots = years_->slots;
  const size_t place = placeOfYear(*years_, year);
  if (place < years_->used && slots[place].first == year) return *slots[place].second;
  if (years_->used == slots.size()) slots.emplace_back(year, std::make_unique<YearContributions>());
  slots[years_->used].first = year;
  // The spare moves into its place in year order; the contributions themselves stay put.
  const auto first = slots.begin() + static_cast<std::ptrdiff_t>(place);
  const auto spare = slots.begin() + static_cast<std::ptrdiff_t>(years_->used);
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
