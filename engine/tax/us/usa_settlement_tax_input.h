#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace kestrova::engine {

// The key under which the year-end settlement remembers a trial it has already evaluated.
struct UsaSettlementTaxInput {
  // The additional ordinary income of a settlement preview.
  double additionalOrdinaryIncome = 0;
  // What the funding sales being tried add.
  double fundingOrdinaryIncome = 0;
  double fundingEarlyDistribution = 0;
  double shortTermGain = 0;
  double longTermGain = 0;

  // Numeric comparison: NaN is never equal, 0.0 equals -0.0.
  bool operator==(const UsaSettlementTaxInput&) const = default;
};

}  // namespace kestrova::engine

template <>
struct std::hash<kestrova::engine::UsaSettlementTaxInput> {
  size_t operator()(const kestrova::engine::UsaSettlementTaxInput& input) const noexcept {
    // Adding 0.0 turns -0.0 into 0.0, so values that compare equal hash alike.
    const std::array<double, 5> values{input.additionalOrdinaryIncome + 0.0, input.fundingOrdinaryIncome + 0.0,
                                       input.fundingEarlyDistribution + 0.0, input.shortTermGain + 0.0,
                                       input.longTermGain + 0.0};
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(values.data()), sizeof(values)));
  }
};
