#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "engine/base/json.h"

namespace kestrova::engine {

// The kinds of market and inflation assumption a plan can hold. Every kind but the dividend
// reinvestment flag is an annual growth rate.
enum class AssumptionKind {
  inflation,
  capitalGrowthRate,
  dividendYield,
  cashInterestRate,
  bondYield,
  bondInterestYield,
  salaryRaiseRate,
  dividendReinvestFlag,
};

struct AssumptionKindNames {
  std::string_view typeName;  // the kind's type name in documents and messages ("CapitalGrowthRate")
  std::string_view name;      // the display text of its values ("Capital Growth")
};

inline constexpr std::array<AssumptionKindNames, 8> assumptionKindNames{{
    {"Inflation", "Inflation"},
    {"CapitalGrowthRate", "Capital Growth"},
    {"DividendYield", "Dividend Yield"},
    {"CashInterestRate", "Cash Interest Rate"},
    {"BondYield", "Bond Total Return"},
    {"BondInterestYield", "Bond Interest Yield"},
    {"SalaryRaiseRate", "Salary Raise Rate"},
    {"DividendReinvestFlag", "Dividend Reinvest Flag"},
}};

constexpr std::string_view assumptionTypeName(AssumptionKind kind) {
  return assumptionKindNames[static_cast<size_t>(kind)].typeName;
}

constexpr bool isAnnualGrowthRateKind(AssumptionKind kind) {
  return kind != AssumptionKind::dividendReinvestFlag;
}

// One assumption value for a period. Consumers tell values apart by `kind`, never by name.
struct FinancialAssumption {
  AssumptionKind kind = AssumptionKind::inflation;
  double annualRate = 0.0;       // fraction per year; rate kinds only
  double cumulativeIndex = 1.0;  // price level against the generator's base date; inflation only
  bool isReinvested = false;     // dividend reinvestment flag only

  static FinancialAssumption inflation(double annualRate, double cumulativeIndex = 1.0);
  static FinancialAssumption capitalGrowthRate(double annualRate) {
    return ofRate(AssumptionKind::capitalGrowthRate, annualRate);
  }
  static FinancialAssumption dividendYield(double annualRate) {
    return ofRate(AssumptionKind::dividendYield, annualRate);
  }
  static FinancialAssumption cashInterestRate(double annualRate) {
    return ofRate(AssumptionKind::cashInterestRate, annualRate);
  }
  // Throws ArgumentError("annualRate") unless the rate is finite and above -1.
  static FinancialAssumption bondYield(double annualRate) { return ofRate(AssumptionKind::bondYield, annualRate); }
  // Throws ArgumentError("annualRate") unless the rate is finite and not negative.
  static FinancialAssumption bondInterestYield(double annualRate) {
    return ofRate(AssumptionKind::bondInterestYield, annualRate);
  }
  static FinancialAssumption salaryRaiseRate(double annualRate) {
    return ofRate(AssumptionKind::salaryRaiseRate, annualRate);
  }
  static FinancialAssumption dividendReinvestFlag(bool isReinvested);
  // The value of a rate kind, with the kind's constraint checked (inflation gets index 1.0).
  // Inline: generators give one at every ask, thousands a run.
  static FinancialAssumption ofRate(AssumptionKind kind, double annualRate) {
    if (!isValidRate(kind, annualRate)) throwInvalidRate(kind);
    return {kind, annualRate, 1.0, false};
  }
  // Whether ofRate accepts `annualRate` for `kind`.
  static bool isValidRate(AssumptionKind kind, double annualRate) {
    switch (kind) {
      case AssumptionKind::bondYield: return std::isfinite(annualRate) && annualRate > -1.0;
      case AssumptionKind::bondInterestYield: return std::isfinite(annualRate) && annualRate >= 0.0;
      case AssumptionKind::dividendReinvestFlag: return false;
      default: return true;
    }
  }
  // The ArgumentError of ofRate for a rate of `kind` that isValidRate refuses.
  [[noreturn]] static void throwInvalidRate(AssumptionKind kind);

  std::string_view name() const { return assumptionKindNames[static_cast<size_t>(kind)].name; }
  std::string_view typeName() const { return assumptionTypeName(kind); }
  bool isAnnualGrowthRate() const { return isAnnualGrowthRateKind(kind); }

  // {"type", "name", then "annualRate" for a rate kind or "isReinvested" for the flag}.
  Json toJson() const;
};

}  // namespace kestrova::engine
