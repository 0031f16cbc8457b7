/*
 * Translates tax calculation requests and reports to and from JSON. Reading starts at
 * TaxCalculationRequest::fromJson, which checks the nesting depth, refuses unknown keys and passes
 * each part to a helper that carries its path for error messages. Writing starts at the toJson
 * methods, which build nested objects from the same kinds of helpers. The request's writer and
 * reader have to agree on key names and on what an absent key means, so a field added to one needs
 * its counterpart in the other.
 */
#include "engine/api/tax_calculation.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_fields.h"

namespace kestrova::engine {
namespace {

// {name of the key: amount} in the map's order.
template <typename K>
Json amountsByName(const OrderedMap<K, double>& amounts) {
  // Starting from an object makes an empty map come out as {}, where a default Json would be null.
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

Json idsJson(const EntityIdSet& ids) {
  return Json(ids.values());
}

// Optional values that are unset and collections that are empty are left out. The reader takes
// their absence as unset or empty, so a context survives being written and read back.
Json taxContextToJson(const TaxContext& context) {
  Json json = Json::object();
  if (context.taxYear) json["taxYear"] = *context.taxYear;
  Json residency = {{"countryCode", context.residency.countryCode}};
  if (context.residency.regionCode) residency["regionCode"] = *context.residency.regionCode;
  if (context.residency.localityCode) residency["localityCode"] = *context.residency.localityCode;
  json["residency"] = std::move(residency);
  // Filing status travels as its config key, which is also what the reader parses, and not through
  // jsonName as the other enums here do.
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
  // The accessors return references, so these pointers lead into the context itself and no map is
  // copied.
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

// The region is written only when the key has one, whereas the storage key is always there.
Json jurisdictionJson(const TaxJurisdictionKey& key) {
  Json json = {{"countryCode", key.country()}};
  if (key.region()) json["regionCode"] = *key.region();
  json["storageKey"] = key.storageKey();
  return json;
}

// Works for any type with a toJson method; an empty list gives [].
template <typename T>
Json listJson(const std::vector<T>& items) {
  Json json = Json::array();
  for (const auto& item : items) json.push_back(item.toJson());
  return json;
}

// An absent key gives an empty set, which matches the writer leaving empty sets out.
EntityIdSet idsFromJson(const JsonFields& context, std::string_view key) {
  EntityIdSet ids;
  if (!context.has(key)) return ids;
  const Json& list = context.requiredList(key);
  for (size_t i = 0; i < list.size(); ++i) {
    // Checked by hand so that the error names the position in the list, before get would fail
    // without that path.
    if (!list[i].is_string()) throw TypeError(context.pathOf(key, i) + " must be a text");
    ids.insert(list[i].get<std::string>());
  }
  return ids;
}

// With allowNegative false an amount below zero is refused and zero passes. For example {"CA":
// -500} is accepted as an income adjustment but is an error as an itemized deduction.
StateAmounts stateAmountsFromJson(const JsonFields& context, std::string_view key, bool allowNegative) {
  StateAmounts amounts;
  if (!context.has(key)) return amounts;
  const JsonFields fields = context.requiredObject(key);
  for (const auto& [code, value] : fields.value().items()) {
    const double amount = numberAt(value, fields.pathOf(code));
    if (!allowNegative && amount < 0) throw FormatError(fields.pathOf(code) + " must not be negative");
    amounts.insertOrAssign(code, amount);
  }
  return amounts;
}

// User id to {kind name: amount}.
template <typename K, size_t N>
OrderedMap<std::string, OrderedMap<K, double>> amountsByUserFromJson(const JsonFields& context, std::string_view key,
                                                                     const EnumNames<K, N>& names) {
  OrderedMap<std::string, OrderedMap<K, double>> users;
  if (!context.has(key)) return users;
  const JsonFields byUser = context.requiredObject(key);
  // The loop's own value is ignored and fetched again by user id, so that a user whose value is
  // not an object is reported with its path.
  for (const auto& [userId, ignored] : byUser.value().items()) {
    const JsonFields amounts = byUser.requiredObject(userId);
    for (const auto& [name, value] : amounts.value().items()) {
      // The user's entry is created by the first amount stored, so {"alex": {}} leaves no entry
      // for alex. The kind name must be in the given table.
      users[userId][enumNamed(names, name, amounts.pathOf(name))] = numberAt(value, amounts.pathOf(name));
    }
  }
  return users;
}

// The engine takes no dependents, adjustments or credits; the request carries them as 0.
void requireZeroWhenGiven(const JsonFields& context, std::string_view key) {
  // An absent key and a 0 both pass. Another number is refused and not dropped, since a caller who
  // sent 2 dependents would otherwise get a result that ignores them.
  if (const auto value = context.optionalNumber(key); value && *value != 0) {
    throw FormatError(context.pathOf(key) + " must be 0: the engine takes none");
  }
}

// Reads what taxContextToJson writes. Required here are the residency with its country code and
// the filing status; the rest may be absent.
TaxContext taxContextFromJson(const JsonFields& fields) {
  // Checked before any value is read, so a misspelt optional key is an error and not silently
  // taken as absent. The list has to hold every key that taxContextToJson can write, or the
  // engine's own output would be refused.
  fields.allowOnly({"taxYear",
                    "residency",
                    "filingStatus",
                    "dependentCount",
                    "qualifyingChildDependentCount",
                    "otherDependentCount",
                    "additionalAdjustments",
                    "taxCredits",
                    "taxInflationRate",
                    "taxInflationFactor",
                    "taxInflationBaseYear",
                    "nonQualifiedDividendEntityIds",
                    "section199aQualifiedDividendEntityIds",
                    "stateCapitalGainsExclusions",
                    "stateIncomeAdjustments",
                    "stateItemizedDeductions",
                    "perUserRetirementContributions",
                    "capitalLossCarryforward",
                    "stateCapitalLossCarryforward",
                    "perUserPayrollTaxContributions"});
  const JsonFields residencyFields = fields.requiredObject("residency");
  residencyFields.allowOnly({"countryCode", "regionCode", "localityCode"});
  const TaxResidency residency{residencyFields.requiredText("countryCode"), residencyFields.optionalText("regionCode"),
                               residencyFields.optionalText("localityCode")};
  const std::string statusKey = fields.requiredText("filingStatus");
  const auto status = tryParseFilingStatusConfigKey(statusKey);
  // The status is dereferenced further down, which relies on throwNotOneOf not returning.
  if (!status) {
    throwNotOneOf(fields.pathOf("filingStatus"), statusKey, filingStatusConfigKeys, std::size(filingStatusConfigKeys));
  }
  for (const char* key : {"dependentCount", "qualifyingChildDependentCount", "otherDependentCount",
                          "additionalAdjustments", "taxCredits"}) {
    requireZeroWhenGiven(fields, key);
  }

  TaxContext context(*status, residency, fields.optionalWholeNumber("taxYear"));
  // Assigned only when given, so that TaxContext's own default rate stays otherwise. The factor
  // and the base year are optional in the context too, so their absence is simply carried over.
  if (const auto rate = fields.optionalNumber("taxInflationRate")) context.taxInflationRate = *rate;
  context.taxInflationFactor = fields.optionalNumber("taxInflationFactor");
  context.taxInflationBaseYear = fields.optionalWholeNumber("taxInflationBaseYear");
  context.nonQualifiedDividendEntityIds = idsFromJson(fields, "nonQualifiedDividendEntityIds");
  context.section199aQualifiedDividendEntityIds = idsFromJson(fields, "section199aQualifiedDividendEntityIds");
  // All three maps share one type, so swapped arguments would still compile. The order is capital
  // gains exclusions, income adjustments, itemized deductions, and only the adjustments may be
  // negative.
  context.setStateAmounts(stateAmountsFromJson(fields, "stateCapitalGainsExclusions", false),
                          stateAmountsFromJson(fields, "stateIncomeAdjustments", true),
                          stateAmountsFromJson(fields, "stateItemizedDeductions", false));
  // Both contribution maps go through the same reader and differ in the table of kind names, so a
  // payroll kind is looked up in the payroll table alone.
  context.perUserRetirementContributions =
      amountsByUserFromJson(fields, "perUserRetirementContributions", retirementContributionTypeNames);
  context.perUserPayrollTaxContributions =
      amountsByUserFromJson(fields, "perUserPayrollTaxContributions", payrollTaxContributionTypeNames);
  // The object as a whole may be absent, which leaves the carryforward unset. Once it is given
  // both terms are required, so a term without a loss has to be sent as 0.
  if (fields.has("capitalLossCarryforward")) {
    const JsonFields carried = fields.requiredObject("capitalLossCarryforward");
    carried.allowOnly({"shortTerm", "longTerm"});
    // Designators must follow the struct's declaration order, so longTerm is read first although
    // the writer puts shortTerm first.
    context.capitalLossCarryforward = CapitalLossCarryforward{.longTerm = carried.requiredNumber("longTerm"),
                                                              .shortTerm = carried.requiredNumber("shortTerm")};
  }
  // As with the federal carryforward, but the region code is required as well, since the losses
  // belong to one state.
  if (fields.has("stateCapitalLossCarryforward")) {
    const JsonFields carried = fields.requiredObject("stateCapitalLossCarryforward");
    carried.allowOnly({"regionCode", "shortTerm", "longTerm"});
    context.stateCapitalLossCarryforward =
        StateCapitalLossCarryforward{.longTerm = carried.requiredNumber("longTerm"),
                                     .regionCode = carried.requiredText("regionCode"),
                                     .shortTerm = carried.requiredNumber("shortTerm")};
  }
  return context;
}

// All six keys are required and others are refused. The kind and the income type must be names
// from their tables.
TaxableEntityInput taxableEntityFromJson(const JsonFields& fields) {
  fields.allowOnly({"kind", "id", "name", "amount", "incomeType", "sourceName"});
  return {.kind = fields.requiredEnum("kind", taxableEntityKindNames),
          .id = fields.requiredText("id"),
          .name = fields.requiredText("name"),
          .amount = fields.requiredNumber("amount"),
          .incomeType = fields.requiredEnum("incomeType", incomeTypeNames),
          .sourceName = fields.requiredText("sourceName")};
}

}  // namespace

// Writes exactly the six keys that taxableEntityFromJson requires, so the two change together.
Json TaxableEntityInput::toJson() const {
  return {
      {"kind", jsonName(kind)},  {"id", id}, {"name", name}, {"amount", amount}, {"incomeType", jsonName(incomeType)},
      {"sourceName", sourceName}};
}

Json TaxCalculationRequest::toJson() const {
  return {{"taxContext", taxContextToJson(taxContext)},
          {"taxableEntities", listJson(taxableEntities)},
          {"includeComputedRmdAsTaxableIncome", includeComputedRmdAsTaxableIncome}};
}

// Builds the request or throws at the first problem found; no partly filled request is returned.
TaxCalculationRequest TaxCalculationRequest::fromJson(const Json& json) {
  // Comes first, so that a document nested too deeply is turned away before its parts are read.
  requireJsonNestingWithinLimit(json);
  // The root path is empty, so error paths start at the top-level key.
  const JsonFields fields(json, "");
  fields.allowOnly({"taxContext", "taxableEntities", "includeComputedRmdAsTaxableIncome"});
  TaxCalculationRequest request{.taxContext = taxContextFromJson(fields.requiredObject("taxContext"))};
  const Json& inputs = fields.requiredList("taxableEntities");
  // Order and duplicates are kept as sent. Each entity gets its index in its path, so an error
  // points to the one at fault.
  for (size_t i = 0; i < inputs.size(); ++i) {
    request.taxableEntities.push_back(
        taxableEntityFromJson(JsonFields(inputs[i], fields.pathOf("taxableEntities", i))));
  }
  // Absence means true. The writer always puts the flag down, so a false is not lost on the way
  // back.
  request.includeComputedRmdAsTaxableIncome = fields.optionalBool("includeComputedRmdAsTaxableIncome").value_or(true);
  return request;
}

// The three optional fields are left out when unset and never written as null, so a consumer has
// to test for the key.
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

// The fixed figures sit beside incomeTypeAmounts, a nested object keyed by income type name that
// is {} when there are none.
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
  // Empty details are left out, so a warning without any has just its code, severity and message.
  if (!details.empty()) json["details"] = details;
  return json;
}

// Writes the figures as they stand and derives none of them, so totals, amount due and refund must
// already agree when this is called.
Json TaxCalculationReport::toJson() const {
  Json taxes = Json::object();
  // The map's keys are objects, which JSON cannot use as keys, so each is flattened to its jsonKey
  // text. Keys with the same text would overwrite one another.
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
  // Warnings appear only when there are some, unlike lineItems, which is written even when it is
  // empty.
  if (!warnings.empty()) json["warnings"] = listJson(warnings);
  return json;
}

}  // namespace kestrova::engine
