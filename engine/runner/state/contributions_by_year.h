#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runner/state/scratch_loan.h"
#include "engine/tax/year_contributions.h"

namespace kestrova::engine {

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
