/*
 * Builds the assumption values that do not go through ofRate, words its errors and writes values
 * as JSON.
 */
#include "engine/plan/financial_assumption.h"

#include "engine/base/errors.h"

namespace kestrova::engine {

FinancialAssumption FinancialAssumption::inflation(double annualRate, double cumulativeIndex) {
  // No rate check is needed: isValidRate accepts any inflation rate.
  return {AssumptionKind::inflation, annualRate, cumulativeIndex, false};
}

FinancialAssumption FinancialAssumption::dividendReinvestFlag(bool isReinvested) {
  return {AssumptionKind::dividendReinvestFlag, 0.0, 1.0, isReinvested};
}

void FinancialAssumption::throwInvalidRate(AssumptionKind kind) {
  switch (kind) {
    case AssumptionKind::bondYield:
      throw ArgumentError("Bond total return must be finite and greater than -100%.", "annualRate");
    case AssumptionKind::bondInterestYield:
      throw ArgumentError("Bond interest yield must be finite and nonnegative.", "annualRate");
    // Reached from ofRate only for the flag, since isValidRate accepts every rate of the remaining
    // kinds.
    default: throw ArgumentError("DividendReinvestFlag has no annual rate", "kind");
  }
}

Json FinancialAssumption::toJson() const {
  Json json = Json::object();
  json["type"] = typeName();
  json["name"] = name();
  // Just the field that applies to the kind is written; cumulativeIndex is left out even for
  // inflation.
  if (isAnnualGrowthRate()) {
    json["annualRate"] = annualRate;
  } else {
    json["isReinvested"] = isReinvested;
  }
  return json;
}

}  // namespace kestrova::engine
