#pragma once

#include <cstdint>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"

namespace kestrova::engine {

// The household's modified adjusted gross income of a year before the plan, so that the
// Medicare surcharge of the first projected years has a look-back income.
struct IrmaaMagiHistoryEntry {
  int64_t year = 0;
  // Finite and not negative.
  double magi = 0;
  TaxFilingStatus filingStatus = TaxFilingStatus::single;

  // {"year", "magi", "filingStatus"} with the filing status as its configuration key.
  Json toJson() const;
  // Strict reader; FormatError with a fixed message on the first bad value.
  static IrmaaMagiHistoryEntry fromJson(const Json& json);

  bool operator==(const IrmaaMagiHistoryEntry&) const = default;
};

}  // namespace kestrova::engine
