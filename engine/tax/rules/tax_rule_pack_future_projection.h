#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

// Which way a projected amount is rounded to its increment.
enum class TaxProjectionRoundingMode { nearest, down };

inline constexpr EnumNames<TaxProjectionRoundingMode, 2> taxProjectionRoundingModeNames{"TaxProjectionRoundingMode",
                                                                                        {"nearest", "down"}};

inline std::string_view jsonName(TaxProjectionRoundingMode value) {
  return taxProjectionRoundingModeNames.name(value);
}

// How one family of amounts follows inflation into a later year.
struct TaxIndexedValueProjection {
  double roundingIncrement = 0;  // 0 = not rounded
  TaxProjectionRoundingMode roundingMode = TaxProjectionRoundingMode::nearest;

  // `amount` times `factor`, rounded to the increment (halves away from zero for nearest).
  // Inline: a run's reindexed law scales thousands of amounts a year.
  double scale(double amount, double factor) const {
    const double product = amount * factor;
    if (!(roundingIncrement > 0)) return product;
    const double steps = product / roundingIncrement;
    const double rounded = roundingMode == TaxProjectionRoundingMode::down ? std::floor(steps) : roundHalfAway(steps);
    return rounded * roundingIncrement;
  }

  // The value true, or an object with the optional "rounding_increment" and "rounding_mode".
  static TaxIndexedValueProjection fromJson(const Json& value, std::string_view path);
  Json toJson() const;
};

// The amounts of a pack that are inflation-indexed when it is carried into a later year; an
// absent setting leaves its amounts as they are.
struct TaxRulePackFutureProjection {
  std::optional<TaxIndexedValueProjection> standardDeduction;  // also the additional age-65 amount
  std::optional<TaxIndexedValueProjection> personalExemption;
  std::optional<TaxIndexedValueProjection> dependentExemption;
  std::optional<TaxIndexedValueProjection> incomeBrackets;
  std::optional<TaxIndexedValueProjection> preferentialIncomeBrackets;
  std::optional<TaxIndexedValueProjection> amtExemptionAmounts;
  std::optional<TaxIndexedValueProjection> amtExemptionPhaseoutThresholds;
  std::optional<TaxIndexedValueProjection> amtIncomeBrackets;
  std::optional<TaxIndexedValueProjection> qbiTaxableIncomeThresholds;
  std::optional<TaxIndexedValueProjection> irmaaThresholds;
  std::optional<TaxIndexedValueProjection> irmaaSurcharges;
  std::optional<TaxIndexedValueProjection> retirementContributionLimits;

  static TaxRulePackFutureProjection fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
