#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// The tax years a rule applies to; a missing bound leaves that end open.
struct TaxYearRange {
  std::optional<int64_t> first;
  std::optional<int64_t> last;

  bool contains(int64_t year) const;
  bool isOpen() const { return !first && !last; }

  // Absent (nullptr) or null gives the open range.
  static TaxYearRange fromJson(const Json* value);
  Json toJson() const;
};

// The extra deduction for older household members (`senior_deduction`).
struct SeniorDeductionRule {
  double amountPerEligiblePerson = 0;
  int64_t minimumAge = 65;
  double phaseoutRate = 0;
  TaxStatusAmountMap phaseoutThresholdsByStatus;
  TaxYearRange applicableTaxYears;

  std::optional<double> phaseoutThresholdFor(TaxFilingStatus status) const;

  static SeniorDeductionRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
