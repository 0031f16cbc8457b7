#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/state/scratch_loan.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// One year's contributions by owner and plan kind, the owners in the order they first
// contributed. Cleared, it keeps the owners' storage for the owners of a later run.
class YearContributions {
 public:
  using ByType = OrderedMap<RetirementContributionType, double>;
  struct Owner {
    std::string ownerId;
    ByType byType;
  };

  // The owner's contributions, added empty at the end when the owner has none.
  ByType& operator[](std::string_view ownerId) { return owners_[placeOf(ownerId)].byType; }
  // Where the owner stands, added as for operator[]; an owner keeps its place until clear.
  size_t placeOf(std::string_view ownerId);
  ByType& atPlace(size_t place) { return owners_[place].byType; }
  // Null when the owner has no contributions.
  const ByType* find(std::string_view ownerId) const;

  bool empty() const { return used_ == 0; }
  const Owner* begin() const { return owners_.data(); }
  const Owner* end() const { return owners_.data() + used_; }

  void clear();

 private:
  // The first `used_` are the year's owners; the rest are cleared spares.
  std::vector<Owner> owners_;
  size_t used_ = 0;
};

// By year: what a run contributed to retirement plans. A year's contributions stay where they are
// while the run lasts, however many years are added. The storage comes from, and goes back to,
// the run's scratch, so that a run after others on the same scratch allocates none for years and
// owners those runs had.
class ContributionsByYear {
 public:
  struct Years;

  explicit ContributionsByYear(Years* scratch = nullptr) : years_(scratch) {}

  // The year's contributions, added empty when there are none.
  YearContributions& operator[](int64_t year);
  // Null when the year has no contributions. Inline: every tax year asks, mostly of a run
  // without any or of its latest year.
  const YearContributions* find(int64_t year) const {
    if (years_->used == 0) return nullptr;
    const auto& latest = years_->slots[years_->used - 1];
    return latest.first == year ? latest.second.get() : findBeforeLatest(year);
  }
  bool contains(int64_t year) const { return find(year) != nullptr; }
  // ArgumentError "No contributions in the year" for a year without any.
  const YearContributions& at(int64_t year) const;

  struct Years {
    // Of the first `used` years, in year order; the rest are cleared spares.
    std::vector<std::pair<int64_t, std::unique_ptr<YearContributions>>> slots;
    size_t used = 0;

    void clear();
  };

 private:
  const YearContributions* findBeforeLatest(int64_t year) const;

  ScratchLoan<Years> years_;
};

}  // namespace kestrova::engine
