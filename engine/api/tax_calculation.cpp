#include "engine/api/tax_calculation.h"

#include <utility>

namespace kestrova::engine {
namespace {

// {name of the key: amount} in the map's order.
template <typename K>
Json amountsByName(const OrderedMap<K, double>& amounts) {
  Json json = Json::object();
  for (const auto& [key, amount] : amounts) json[std::string(jsonName(key))] = amount;
  return json;
}

// User id to {contribution kind: amount}.
template <typename K>
Json amountsByUser(const OrderedMap<std::string, OrderedMap<K, double>>& users) {
  Json json = Json::object();
  for (const auto& [userId, amounts] : users) json[userId] = amountsByName(amounts);
  return json;
}

Json stateAmountsJson(const StateAmounts& amounts) {
  Json json = Json::object();
  for (const auto& [code, amount] : amounts) json[code] = amount;
  return json;
}

Json idsJson(const EntityIdSet& ids) { return Json(ids.values()); }

Json taxContextToJson(const TaxContext& context) {
  Json json = Json::object();
  if (context.taxYear) json["taxYear"] = *context.taxYear;
  Json residency = {{"countryCode", context.residency.countryCode}};
  if (context.residency.regionCode) residency["regionCode"] = *context.residency.regionCode;
  if (context.residency.localityCode) residency["localityCode"] = *context.residency.localityCode;
  json["residency"] = std::move(residency);
  json["filingStatus"] = configKey(context.filingStatus);
  // Nothing in the engine supplies dependents, extra adjustments or credits.
  json["dependentCount"] = 0;
  json["qualifyingChildDependentCount"] = 0;
  json["otherDependentCount"] = 0;
  json["additionalAdjustments"] = 0.0;
  json["taxCredits"] = 0.0;
  json["taxInflationRate"] = context.taxInflationRate;
  if (context.taxInflationFactor) json["taxInflationFactor"] = *context.taxInflationFactor;
  if (context.taxInflationBaseYear) json["taxInflationBaseYear"] = *context.taxInflationBaseYear;
  if (!context.nonQualifiedDividendEntityIds.empty()) {
    json["nonQualifiedDividendEntityIds"] = idsJson(context.nonQualifiedDividendEntityIds);
  }
  if (!context.section199aQualifiedDividendEntityIds.empty()) {
    json["section199aQualifiedDividendEntityIds"] = idsJson(context.section199aQualifiedDividendEntityIds);
  }
  const std::pair<const char*, const StateAmounts*> stateMaps[] = {
      {"stateCapitalGainsExclusions", &context.stateCapitalGainsExclusions()},
      {"stateIncomeAdjustments", &context.stateIncomeAdjustments()},
      {"stateItemizedDeductions", &context.stateItemizedDeductions()},
  };
  for (const auto& [key, amounts] : stateMaps) {
    if (!amounts->empty()) json[key] = stateAmountsJson(*amounts);
  }
  if (!context.perUserRetirementContributions.empty()) {
    json["perUserRetirementContributions"] = amountsByUser(context.perUserRetirementContributions);
  }
  if (const auto& carryforward = context.capitalLossCarryforward) {
    json["capitalLossCarryforward"] = {{"shortTerm", carryforward->shortTerm}, {"longTerm", carryforward->longTerm}};
  }
  if (const auto& carryforward = context.stateCapitalLossCarryforward) {
    json["stateCapitalLossCarryforward"] = {{"regionCode", carryforward->regionCode},
                                            {"shortTerm", carryforward->shortTerm},
                                            {"longTerm", carryforward->longTerm}};
  }
  if (!context.perUserPayrollTaxContributions.empty()) {
    json["perUserPayrollTaxContributions"] = amountsByUser(context.perUserPayrollTaxContributions);
  }
  return json;
}

Json jurisdictionJson(const TaxJurisdictionKey& key) {
  Json json = {{"countryCode", key.country()}};
  if (key.region()) json["regionCode"] = *key.region();
  json["storageKey"] = key.storageKey();
  return json;
}

template <typename T>
Json listJson(const std::vector<T>& items) {
  Json json = Json::array();
  for (const auto& item : items) json.push_back(item.toJson());
  return json;
}

}  // namespace

Json TaxableEntityInput::toJson() const {
  return {{"kind", jsonName(kind)},
          {"id", id},
          {"name", name},
          {"amount", amount},
          {"incomeType", jsonName(incomeType)},
          {"sourceName", sourceName}};
}

Json TaxCalculationRequest::toJson() const {
  return {{"taxContext", taxContextToJson(taxContext)},
          {"taxableEntities", listJson(taxableEntities)},
          {"includeComputedRmdAsTaxableIncome", includeComputedRmdAsTaxableIncome}};
}

Json TaxLineItem::toJson() const {
  Json json = {{"id", id}, {"name", name}, {"category", jsonName(category)}, {"amount", amount}};
  if (jurisdictionCode) json["jurisdictionCode"] = *jurisdictionCode;
  if (rawLabel) json["rawLabel"] = *rawLabel;
  if (details) json["details"] = *details;
  return json;
}

Json TaxOwnedTotals::toJson() const {
  return {{"federal", federal}, {"federalIncomeTaxOnly", federalIncomeTaxOnly}, {"state", state}, {"local", local}};
}

Json TaxPaidAlreadyBreakdown::toJson() const {
  return {{"withholding", withholding}, {"additionalPayments", additionalPayments}};
}

Json TaxIncomeBreakdown::toJson() const {
  return {{"ordinaryIncome", ordinaryIncome},
          {"earnedIncome", earnedIncome},
          {"earnedIncomeForSocialSecurity", earnedIncomeForSocialSecurity},
          {"earnedIncomeForMedicare", earnedIncomeForMedicare},
          {"shortTermCapitalGains", shortTermCapitalGains},
          {"longTermCapitalGains", longTermCapitalGains},
          {"qualifiedDividends", qualifiedDividends},
          {"qualifiedSection199aDividends", qualifiedSection199aDividends},
          {"nonQualifiedDividends", nonQualifiedDividends},
          {"taxableInterest", taxableInterest},
          {"incomeTypeAmounts", amountsByName(incomeTypeAmounts)}};
}

Json RmdReport::toJson() const {
  return {{"totalRequiredWithdrawal", totalRequiredWithdrawal},
          {"totalAlreadyDistributed", totalAlreadyDistributed},
          {"totalRemainingShortfall", totalRemainingShortfall},
          {"accounts", Json::array()}};
}

Json TaxCalculationWarning::toJson() const {
  Json json = {{"code", code}, {"severity", jsonName(severity)}, {"message", message}};
  if (!details.empty()) json["details"] = details;
  return json;
}

Json TaxCalculationReport::toJson() const {
  Json taxes = Json::object();
  for (const auto& [key, amount] : taxesByType) taxes[key.jsonKey()] = amount;
  Json json = {{"taxYear", taxYear},
               {"jurisdiction", jurisdictionJson(jurisdiction)},
               {"filingStatus", configKey(filingStatus)},
               {"incomeBreakdown", incomeBreakdown.toJson()},
               {"lineItems", listJson(lineItems)},
               {"taxesByType", std::move(taxes)},
               {"totalTaxOwed", totalTaxOwed},
               {"totalTaxOwned", totalTaxOwned.toJson()},
               {"totalTaxPaidAlready", totalTaxPaidAlready},
               {"paidAlreadyBreakdown", paidAlreadyBreakdown.toJson()},
               {"amountDue", amountDue},
               {"refundDue", refundDue},
               {"amtImpact", amtImpact},
               {"rmd", rmd.toJson()}};
  if (!warnings.empty()) json["warnings"] = listJson(warnings);
  return json;
}

}  // namespace kestrova::engine
