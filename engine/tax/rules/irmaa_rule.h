#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/state/tax_filing_status.h"

namespace kestrova::engine {

// One income band of the Medicare premium surcharge with its yearly Part B and Part D amounts.
struct IrmaaBracket {
  std::optional<double> magiUpTo;  // none = the open top bracket
  double partBAnnual = 0;
  double partDAnnual = 0;

  static IrmaaBracket fromJson(const Json& object);
  Json toJson() const;
};

// The Medicare premium surcharge (`irmaa`).
struct IrmaaRule {
  int64_t lookbackYears = 0;
  int64_t eligibilityAge = 0;
  OrderedMap<TaxFilingStatus, std::vector<IrmaaBracket>> bracketsByStatus;

  // The first bracket whose limit holds the income, the last one above every limit; none when
  // the status has no brackets.
  std::optional<IrmaaBracket> bracketFor(TaxFilingStatus status, double magi) const;

  static IrmaaRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
