#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/plan/financial_assumption.h"

namespace kestrova::engine {

// Kinds of assumption asked for together, in the order asked, with a bit for each kind: the
// sets a valuation asks for are constants, so their bits are worked out when compiled.
class AssumptionKindSet {
 public:
  // Not explicit: a list of kinds reads as its set wherever one is asked for.
  template <std::size_t N>
  constexpr AssumptionKindSet(const std::array<AssumptionKind, N>& kinds) : kinds_(kinds), bits_(bitsOf(kinds_)) {}

  std::span<const AssumptionKind> kinds() const { return kinds_; }
  uint32_t bits() const { return bits_; }

 private:
  static_assert(static_cast<unsigned>(AssumptionKind::dividendReinvestFlag) < 32, "every kind has a bit of a word");

  static constexpr uint32_t bitsOf(std::span<const AssumptionKind> kinds) {
    uint32_t bits = 0;
    for (const AssumptionKind kind : kinds) bits |= 1U << static_cast<unsigned>(kind);
    return bits;
  }

  std::span<const AssumptionKind> kinds_;
  uint32_t bits_;
};

}  // namespace kestrova::engine
