#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/state/tax_filing_status.h"

namespace kestrova::engine {

// A set of filing statuses, one bit each in declaration order.
class TaxFilingStatusSet {
 public:
  constexpr TaxFilingStatusSet() = default;
  constexpr explicit TaxFilingStatusSet(TaxFilingStatus status) : bits_(bitOf(status)) {}

  static constexpr TaxFilingStatusSet all() {
    TaxFilingStatusSet set;
    for (const TaxFilingStatus status : allTaxFilingStatuses) set = set.with(status);
    return set;
  }

  constexpr TaxFilingStatusSet with(TaxFilingStatus status) const {
    TaxFilingStatusSet set = *this;
    set.bits_ |= bitOf(status);
    return set;
  }
  constexpr bool contains(TaxFilingStatus status) const { return (bits_ & bitOf(status)) != 0; }
  constexpr bool containsAll(TaxFilingStatusSet other) const { return (bits_ & other.bits_) == other.bits_; }

  // How many sets there are, and the place of this one among them: for tables by set.
  static constexpr size_t count = size_t{1} << std::size(allTaxFilingStatuses);
  constexpr size_t index() const { return bits_; }

  constexpr bool operator==(const TaxFilingStatusSet&) const = default;

 private:
  static constexpr uint8_t bitOf(TaxFilingStatus status) {
    return static_cast<uint8_t>(1U << static_cast<unsigned>(status));
  }

  uint8_t bits_ = 0;
};

}  // namespace kestrova::engine
