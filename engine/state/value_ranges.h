#pragma once

// The ranges of the values of a plan that have a meaning and that the engine can project. The
// forms refuse a value outside them where it is typed; the plan decoder drops it with a warning.
namespace kestrova::engine {

// Money: within a trillion dollars either way.
inline constexpr double maxMoneyAmount = 1e12;

constexpr bool isMoneyAmount(double amount) {
  return amount >= -maxMoneyAmount && amount <= maxMoneyAmount;
}

// An annual rate of growth, return, appreciation or inflation: above -100 % (which would end
// every balance), at most 100 %.
constexpr bool isAnnualRate(double rate) {
  return rate > -1.0 && rate <= 1.0;
}

// Withholding takes a share of each payment: none of it up to all of it.
constexpr bool isWithholdingRate(double rate) {
  return rate >= 0.0 && rate <= 1.0;
}

}  // namespace kestrova::engine
