#include "engine/solver/quick_plan_inputs.h"

#include <algorithm>

namespace kestrova::engine {

namespace {

template <typename T>
void putWhenPresent(Json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

}  // namespace

int64_t QuickPlanPersonInputs::resolvedRetirementAge() const {
  return retirementAge.value_or(std::max<int64_t>(currentAge, 65));
}

int64_t QuickPlanPersonInputs::resolvedLongevityAge() const { return longevityAge.value_or(95); }

int64_t QuickPlanPersonInputs::resolvedSocialSecurityClaimAge() const { return socialSecurityClaimAge.value_or(67); }

Json QuickPlanPersonInputs::toJson() const {
  Json json = Json::object();
  json["currentAge"] = currentAge;
  json["annualIncome"] = annualIncome;
  json["annualSavings"] = annualSavings;
  putWhenPresent(json, "retirementAge", retirementAge);
  putWhenPresent(json, "longevityAge", longevityAge);
  putWhenPresent(json, "socialSecurityClaimAge", socialSecurityClaimAge);
  putWhenPresent(json, "annualSocialSecurity", annualSocialSecurity);
  return json;
}

Json SavingsTaxSplit::toJson() const {
  return Json{{"taxDeferred", taxDeferred}, {"taxFree", taxFree}, {"taxable", taxable}};
}

Json QuickPlanAllocation::toJson() const { return Json{{"stock", stock}, {"bond", bond}, {"cash", cash}}; }

bool QuickPlanAssumptions::isEmpty() const { return toJson().empty(); }

Json QuickPlanAssumptions::toJson() const {
  Json json = Json::object();
  putWhenPresent(json, "inflationRate", inflationRate);
  putWhenPresent(json, "capitalGrowthRate", capitalGrowthRate);
  putWhenPresent(json, "dividendYield", dividendYield);
  putWhenPresent(json, "cashInterestRate", cashInterestRate);
  putWhenPresent(json, "bondYield", bondYield);
  putWhenPresent(json, "bondInterestYield", bondInterestYield);
  putWhenPresent(json, "capitalGrowthStandardDeviation", capitalGrowthStandardDeviation);
  putWhenPresent(json, "bondYieldStandardDeviation", bondYieldStandardDeviation);
  putWhenPresent(json, "inflationStandardDeviation", inflationStandardDeviation);
  return json;
}

Json QuickPlanInputs::toJson() const {
  Json json = Json::object();
  json["primary"] = primary.toJson();
  if (spouse) json["spouse"] = spouse->toJson();
  json["totalSavings"] = totalSavings;
  json["annualSpending"] = annualSpending;
  putWhenPresent(json, "stateCode", stateCode);
  json["localityCode"] = localityCode;
  if (taxSplit) json["taxSplit"] = taxSplit->toJson();
  json["cashManagementPolicy"] = cashManagementPolicy.toJson();
  if (usePreTaxBefore59AndPayPenalty) json["usePreTaxBefore59AndPayPenalty"] = true;
  putWhenPresent(json, "taxableCostBasisFraction", taxableCostBasisFraction);
  if (allocation) json["allocation"] = allocation->toJson();
  if (!assumptions.isEmpty()) json["assumptions"] = assumptions.toJson();
  json["planId"] = planId;
  json["planName"] = planName;
  return json;
}

}  // namespace kestrova::engine
