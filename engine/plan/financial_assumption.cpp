#include "engine/plan/financial_assumption.h"

#include <cmath>

#include "engine/base/errors.h"

namespace kestrova::engine {

FinancialAssumption FinancialAssumption::inflation(double annualRate, double cumulativeIndex) {
  return {AssumptionKind::inflation, annualRate, cumulativeIndex, false};
}

FinancialAssumption FinancialAssumption::dividendReinvestFlag(bool isReinvested) {
  return {AssumptionKind::dividendReinvestFlag, 0.0, 1.0, isReinvested};
}

FinancialAssumption FinancialAssumption::ofRate(AssumptionKind kind, double annualRate) {
  switch (kind) {
    case AssumptionKind::bondYield:
      if (!std::isfinite(annualRate) || annualRate <= -1.0) {
        throw ArgumentError("Bond total return must be finite and greater than -100%.", "annualRate");
      }
      break;
    case AssumptionKind::bondInterestYield:
      if (!std::isfinite(annualRate) || annualRate < 0.0) {
        throw ArgumentError("Bond interest yield must be finite and nonnegative.", "annualRate");
      }
      break;
    case AssumptionKind::dividendReinvestFlag:
      throw ArgumentError("DividendReinvestFlag has no annual rate", "kind");
    default:
      break;
  }
  return {kind, annualRate, 1.0, false};
}

Json FinancialAssumption::toJson() const {
  Json json = Json::object();
  json["type"] = typeName();
  json["name"] = name();
  if (isAnnualGrowthRate()) {
    json["annualRate"] = annualRate;
  } else {
    json["isReinvested"] = isReinvested;
  }
  return json;
}

}  // namespace kestrova::engine
