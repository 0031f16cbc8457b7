#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::engine {

// How a tax context carries rule packs forward: its yearly rate and, once known, the cumulative
// inflation from a base year to the tax year.
struct TaxInflation {
  double rate = 0;
  std::optional<double> factor;
  std::optional<int64_t> baseYear;

  // The inflation that carries a rule pack written for `fromYear` to `toYear`.
  double factorBetween(int64_t fromYear, int64_t toYear) const;

  bool operator==(const TaxInflation&) const = default;
};

}  // namespace kestrova::engine
