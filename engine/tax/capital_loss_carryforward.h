#pragma once

#include <algorithm>

namespace kestrova::engine {

// Federal capital losses carried from one tax year into the next. The two terms travel apart
// because a carried loss first offsets gains of its own term.
struct CapitalLossCarryforward {
  double longTerm = 0;
  double shortTerm = 0;

  // No loss left in either term.
  bool isEmpty() const { return longTerm <= 0 && shortTerm <= 0; }
  // A term below 0 carries nothing.
  CapitalLossCarryforward withoutNegativeTerms() const { return {std::max(longTerm, 0.0), std::max(shortTerm, 0.0)}; }

  bool operator==(const CapitalLossCarryforward&) const = default;
};

}  // namespace kestrova::engine
