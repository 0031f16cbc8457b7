#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// The loan that finances an asset.
struct AssetLoanTerms {
  double principal = 0;
  double currentBalance = 0;
  double annualInterestRate = 0;
  int64_t termMonths = 0;
  DateTime startDate;
  // When absent a run pays the level payment for the months left of the term.
  std::optional<double> monthlyPayment;

  bool operator==(const AssetLoanTerms&) const = default;

  Json toJson() const;
  // Missing dates default to `currentDate`; a number of the wrong kind throws TypeError.
  static AssetLoanTerms fromJson(const Json& json, const DateTime& currentDate);
};

}  // namespace kestrova::engine
