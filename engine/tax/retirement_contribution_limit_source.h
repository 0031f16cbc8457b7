#pragma once

#include <cstdint>
#include <optional>

#include "engine/tax/tax_context.h"

namespace kestrova::engine {

// A tax calculator that reads yearly retirement contribution limits from its rule packs. A
// calculator without rule packs is not one, and its households have no limits.
class RetirementContributionLimitSource {
 public:
  virtual ~RetirementContributionLimitSource() = default;

  // The context the calculator taxes, with the contributions already made in its year.
  virtual const TaxContext& context() const = 0;
  // The traditional 401(k) limit for a person of `age` in `year`, catch-up included; none when
  // the year's rules give no limit.
  virtual std::optional<double> retirementContributionLimitFor(int64_t age, int64_t year) const = 0;
};

}  // namespace kestrova::engine
