#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

// What a trial of the year-end settlement adds to the year's records, and the key under which
// the settlement remembers a trial it has already priced.
struct TaxSettlementInput {
  // The funding's draw is taxed, and each of its gains, above a cent.
  static constexpr double taxedAbove = 0.01;

  // The additional ordinary income of a settlement preview.
  double additionalOrdinaryIncome = 0;
  // What the funding sales being tried add.
  double fundingOrdinaryIncome = 0;
  double fundingEarlyDistribution = 0;
  double shortTermGain = 0;
  double longTermGain = 0;

  bool fundingDrawIsTaxed() const { return fundingOrdinaryIncome > taxedAbove; }
  static bool gainIsTaxed(double gain) { return std::abs(gain) > taxedAbove; }
  // The additions as records at `time`, as a calculator of entities taxes them: the additional
  // income, the draw and the short- and long-term gains that are taxed, in that order.
  std::vector<TaxableRecord> records(const DateTime& time) const;

  // Numeric comparison: NaN is never equal, 0.0 equals -0.0.
  bool operator==(const TaxSettlementInput&) const = default;
};

}  // namespace kestrova::engine

template <>
struct std::hash<kestrova::engine::TaxSettlementInput> {
  size_t operator()(const kestrova::engine::TaxSettlementInput& input) const noexcept {
    // Adding 0.0 turns -0.0 into 0.0, so values that compare equal hash alike.
    const std::array<double, 5> values{input.additionalOrdinaryIncome + 0.0, input.fundingOrdinaryIncome + 0.0,
                                       input.fundingEarlyDistribution + 0.0, input.shortTermGain + 0.0,
                                       input.longTermGain + 0.0};
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(values.data()), sizeof(values)));
  }
};
