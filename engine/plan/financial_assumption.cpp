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

bool FinancialAssumption::isValidRate(AssumptionKind kind, double annualRate) {
  switch (kind) {
    case AssumptionKind::bondYield: return std::isfinite(annualRate) && annualRate > -1.0;
    case AssumptionKind::bondInterestYield: return std::isfinite(annualRate) && annualRate >= 0.0;
    case AssumptionKind::dividendReinvestFlag: return false;
    default: return true;
  }
}

FinancialAssumption FinancialAssumption::ofRate(AssumptionKind kind, double annualRate) {
  if (isValidRate(kind, annualRate)) return {kind, annualRate, 1.0, false};
  switch (kind) {
    case AssumptionKind::bondYield:
      throw ArgumentError("Bond total return must be finite and greater than -100%.", "annualRate");
    case AssumptionKind::bondInterestYield:
      throw ArgumentError("Bond interest yield must be finite and nonnegative.", "annualRate");
    default: throw ArgumentError("DividendReinvestFlag has no annual rate", "kind");
  }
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
