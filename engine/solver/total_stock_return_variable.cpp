/*
 * Lets a solve search the total return of stocks although the plan holds only capital growth. A
 * candidate total has the dividends divided out, and the remaining growth goes to an
 * AssumptionRateVariable, which changes the plan. The automatic range runs the other way, from
 * today's growth up to a total. Both directions use the same dividend factor, so they stay inverse
 * to each other.
 */
#include "engine/solver/total_stock_return_variable.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/solver/assumption_rate_variable.h"
#include "engine/solver/solver_variable_checks.h"

namespace kestrova::engine {

namespace {

// How far the automatic range reaches either side of today's return.
constexpr double automaticReach = 0.1;

}  // namespace

TotalStockReturnVariable::TotalStockReturnVariable(double fixedDividendYield, double currentCapitalGrowthRate,
                                                   std::optional<double> annualStandardDeviation, SolverDomain domain)
    : fixedDividendYield_(fixedDividendYield),
      currentCapitalGrowthRate_(currentCapitalGrowthRate),
      annualStandardDeviation_(annualStandardDeviation),
      domain_(std::move(domain)) {}

double TotalStockReturnVariable::dividendGrowthFactor() const {
  // A yield of 0.02 pays 0.005 a quarter, and 1.005^4 = 1.020150500625, slightly more than 1.02
  // because the quarters compound.
  return std::pow(1 + fixedDividendYield_ / 4, 4);
}

SolverMutation TotalStockReturnVariable::apply(const SolverMutationContext& context, double candidate) const {
  // Dividing, not subtracting, undoes the compounding: a total of 0.07 with a yield of 0.02 gives
  // 1.07 ÷ 1.0201505 − 1, about 0.04886.
  const double growth = (1 + candidate) / dividendGrowthFactor() - 1;
  const AssumptionRateVariable growthRate{.annualStandardDeviation = annualStandardDeviation_, .domain = domain_};
  return growthRate.apply(context, growth);
}

SolverDomain TotalStockReturnVariable::automaticInitialDomain(const SolverMutationContext&) const {
  const double current = (1 + currentCapitalGrowthRate_) * dividendGrowthFactor() - 1;
  // The lower edge rounds down to the step and the upper edge rounds up, so rounding does not cut
  // into the reach.
  return {.min = roundDomainEdge(raiseThenLower(current - automaticReach, 0, 1), false, domain_.step),
          .max = roundDomainEdge(raiseThenLower(current + automaticReach, -1, 1), true, domain_.step),
          .step = domain_.step,
          .unitLabel = domain_.unitLabel};
}

std::optional<SolverDomain> TotalStockReturnVariable::expandedAutomaticDomain(const SolverMutationContext&,
                                                                              SolverDomainEdge edge) const {
  const double width = domain_.max - domain_.min;
  SolverDomain wider = domain_;
  if (edge == SolverDomainEdge::upper && domain_.max < 1) {
    // The new edge is at least one step further out, but the cap of 1 is applied last and wins.
    // From 0.8 to 0.95 the width 0.15 would give 1.10, which becomes 1.
    wider.max = roundDomainEdge(raiseThenLower(domain_.max + width, domain_.max + domain_.step, 1), true, domain_.step);
    return wider;
  }
  if (edge == SolverDomainEdge::lower && domain_.min > 0) {
    wider.min =
        roundDomainEdge(raiseThenLower(domain_.min - width, 0, domain_.min - domain_.step), false, domain_.step);
    return wider;
  }
  // The edge asked for already stands at its limit.
  return std::nullopt;
}

void TotalStockReturnVariable::validate(std::string_view label) const {
  const std::string name(label);
  domain_.validate(name + ".domain");
  if (!std::isfinite(fixedDividendYield_)) {
    throw ArgumentError(name + ".fixedDividendYield must be finite, got " + doubleText(fixedDividendYield_));
  }
  if (!std::isfinite(currentCapitalGrowthRate_)) {
    throw ArgumentError(name + ".currentCapitalGrowthRate must be finite, got " +
                        doubleText(currentCapitalGrowthRate_));
  }
  // Written as a negated test so that NaN is refused along with zero, negatives and infinity. An
  // unset deviation passes.
  if (annualStandardDeviation_ && !(std::isfinite(*annualStandardDeviation_) && *annualStandardDeviation_ > 0)) {
    throw ArgumentError(name + ".annualStandardDeviation must be finite and positive, got " +
                        doubleText(*annualStandardDeviation_));
  }
}

SolverVariablePtr TotalStockReturnVariable::withDomain(const SolverDomain& domain) const {
  return std::make_shared<const TotalStockReturnVariable>(fixedDividendYield_, currentCapitalGrowthRate_,
                                                          annualStandardDeviation_, domain);
}

Json TotalStockReturnVariable::toJson() const {
  Json json{{"type", jsonName(type())},
            {"fixedDividendYield", fixedDividendYield_},
            {"currentCapitalGrowthRate", currentCapitalGrowthRate_}};
  // The key is left out when unset, not written as null.
  if (annualStandardDeviation_) json["annualStandardDeviation"] = *annualStandardDeviation_;
  json["domain"] = domain_.toJson();
  return json;
}

}  // namespace kestrova::engine
