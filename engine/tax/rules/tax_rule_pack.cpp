#include "engine/tax/rules/tax_rule_pack.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

bool isPresent(const Json* value) {
  return value != nullptr && !value->is_null();
}

const std::string* nonEmptyText(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) return nullptr;
  return &value->get_ref<const std::string&>();
}

const std::string& requiredText(const Json& object, std::string_view key) {
  const std::string* text = nonEmptyText(object, key);
  if (text == nullptr) throw FormatError("Tax rule pack missing \"" + std::string(key) + "\"");
  return *text;
}

// A number under `key`; none when absent or null.
std::optional<double> optionalPackNumber(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!isPresent(value)) return std::nullopt;
  if (!value->is_number()) throw FormatError("Tax rule pack \"" + std::string(key) + "\" must be a number");
  return jsonread::toDouble(*value);
}

// A rule object under `key`, read only when present and not null.
template <typename Rule>
std::shared_ptr<const Rule> readRule(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!isPresent(value)) return nullptr;
  return std::make_shared<const Rule>(Rule::fromJson(ensureMap(value, key)));
}

template <typename Rule>
void copyRule(std::shared_ptr<const Rule>& rule) {
  if (rule) rule = std::make_shared<const Rule>(*rule);
}

template <typename Rule>
void writeRule(Json& json, std::string_view key, const std::shared_ptr<const Rule>& rule) {
  if (rule) json[std::string(key)] = rule->toJson();
}

std::optional<TaxValueRule> readValueRule(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return TaxValueRule::fromJsonValue(*value, "filing_status." + std::string(key));
}

std::optional<TaxLiabilityMethod> readLiabilityMethod(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return TaxLiabilityMethod::fromJson(ensureMap(value, "filing_status." + std::string(key)));
}

double constantOrZero(const std::optional<TaxValueRule>& rule) {
  return rule ? rule->constantValue().value_or(0) : 0;
}

TaxValueRule effectiveRule(const std::optional<TaxValueRule>& rule, double amount) {
  return rule ? *rule : TaxValueRule::constantRule(amount);
}

bool isAdvanced(const std::optional<TaxValueRule>& rule) {
  return rule && !rule->constantValue();
}

std::optional<std::string> readLocality(const Json& object) {
  const Json* value = member(object, "locality");
  if (value == nullptr || !value->is_string()) return std::nullopt;
  std::string locality = toUpperAscii(trim(value->get_ref<const std::string&>()));
  if (locality.empty()) return std::nullopt;
  return locality;
}

std::optional<std::string> readRegion(const Json& object) {
  const Json* value = member(object, "region");
  if (!isPresent(value)) return std::nullopt;
  if (!value->is_string()) throw FormatError("Tax rule pack \"region\" must be text");
  std::string region = trim(value->get_ref<const std::string&>());
  if (region.empty()) return std::nullopt;
  return region;
}

OrderedMap<TaxFilingStatus, TaxFilingStatusRule> readFilingStatuses(const Json* value) {
  OrderedMap<TaxFilingStatus, TaxFilingStatusRule> result;
  for (const auto& [key, rule] : ensureMap(value, "filing_statuses").items()) {
    const auto status = tryParseFilingStatusConfigKey(std::string_view(key));
    if (!status) continue;
    result.insertOrAssign(*status, TaxFilingStatusRule::fromJson(ensureMap(rule, "filing_statuses." + key)));
  }
  if (result.empty()) throw FormatError("Tax rule pack has no supported filing statuses");
  return result;
}

OrderedMap<std::string, TaxExpenseDescriptor> readExpenseDescriptors(const Json* value) {
  OrderedMap<std::string, TaxExpenseDescriptor> result;
  for (const auto& [component, descriptor] : ensureMap(value, "expense_descriptors").items()) {
    result.insertOrAssign(component,
                          TaxExpenseDescriptor::fromJson(ensureMap(descriptor, "expense_descriptors." + component)));
  }
  if (result.empty()) throw FormatError("Tax rule pack has no expense descriptors");
  return result;
}

double readExclusionRate(const Json& object) {
  const Json* value = member(object, "state_social_security_exclusion_rate");
  if (!isPresent(value)) return 0;
  const double rate = value->is_number() ? jsonread::toDouble(*value) : NAN;
  if (!(std::isfinite(rate) && rate >= 0 && rate <= 1)) {
    throw FormatError("state_social_security_exclusion_rate must be between 0 and 1.");
  }
  return rate;
}

// Checks the list's shape and that it is not combined with the richer state paths.
void checkStateIncomeSurtaxes(const Json& object) {
  const Json* value = member(object, "state_income_surtaxes");
  if (!isPresent(value)) return;
  if (!value->is_array() || value->empty()) throw FormatError("state_income_surtaxes must be a non-empty list");
  if (isPresent(member(object, "state_pipeline")) || isPresent(member(object, "washington_tax"))) {
    throw FormatError("state_income_surtaxes applies only to the simple state path; use state_pipeline.surtaxes");
  }
}

std::vector<StateIncomeSurtaxRule> readStateIncomeSurtaxes(const Json& object) {
  std::vector<StateIncomeSurtaxRule> result;
  const Json* value = member(object, "state_income_surtaxes");
  if (!isPresent(value)) return result;
  for (size_t i = 0; i < value->size(); ++i) {
    const std::string path = "state_income_surtaxes[" + std::to_string(i) + "]";
    result.push_back(StateIncomeSurtaxRule::fromJson(ensureMap((*value)[i], path), path));
  }
  return result;
}

std::string yearText(int64_t year) {
  return std::to_string(year);
}

}  // namespace

TaxExpenseDescriptor TaxExpenseDescriptor::fromJson(const Json& object) {
  const Json* label = member(object, "label");
  const Json* idPrefix = member(object, "id_prefix");
  if (label == nullptr || !label->is_string() || idPrefix == nullptr || !idPrefix->is_string()) {
    throw FormatError("Tax expense descriptor requires \"label\" and \"id_prefix\"");
  }
  return {label->get<std::string>(), idPrefix->get<std::string>()};
}

Json TaxExpenseDescriptor::toJson() const {
  return Json{{"label", label}, {"id_prefix", idPrefix}};
}

TaxValueRule TaxFilingStatusRule::effectiveStandardDeductionRule() const {
  return effectiveRule(standardDeductionRule, standardDeductionAmount);
}

TaxValueRule TaxFilingStatusRule::effectivePersonalExemptionRule() const {
  return effectiveRule(personalExemptionRule, personalExemptionAmount);
}

TaxValueRule TaxFilingStatusRule::effectiveDependentExemptionRule() const {
  return effectiveRule(dependentExemptionRule, dependentExemptionAmount);
}

bool TaxFilingStatusRule::hasPreferentialIncomeBrackets() const {
  return preferentialIncomeBrackets && !preferentialIncomeBrackets->empty();
}

bool TaxFilingStatusRule::hasAdvancedRuleObjects() const {
  return isAdvanced(standardDeductionRule) || isAdvanced(personalExemptionRule) || isAdvanced(dependentExemptionRule) ||
         liabilityMethod || preferentialLiabilityMethod;
}

TaxFilingStatusRule TaxFilingStatusRule::fromJson(const Json& object) {
  TaxFilingStatusRule rule;
  rule.standardDeductionRule = readValueRule(object, "standard_deduction");
  rule.personalExemptionRule = readValueRule(object, "personal_exemption");
  rule.dependentExemptionRule = readValueRule(object, "dependent_exemption");
  rule.incomeBrackets = parseTaxBrackets(member(object, "income_brackets"), "filing_status.income_brackets", true);
  std::vector<TaxBracket> preferential = parseTaxBrackets(member(object, "preferential_income_brackets"),
                                                          "filing_status.preferential_income_brackets", true);
  rule.liabilityMethod = readLiabilityMethod(object, "liability_method");
  rule.preferentialLiabilityMethod = readLiabilityMethod(object, "preferential_liability_method");
  if (rule.incomeBrackets.empty() && !rule.liabilityMethod && !rule.preferentialLiabilityMethod) {
    throw FormatError("Tax filing rule requires income_brackets or liability_method");
  }
  rule.additionalStandardDeductionAge65 = readOptionalDouble(member(object, "additional_standard_deduction_age_65"),
                                                             "filing_status.additional_standard_deduction_age_65");
  if (!preferential.empty()) rule.preferentialIncomeBrackets = std::move(preferential);
  rule.standardDeductionAmount = constantOrZero(rule.standardDeductionRule);
  rule.personalExemptionAmount = constantOrZero(rule.personalExemptionRule);
  rule.dependentExemptionAmount = constantOrZero(rule.dependentExemptionRule);
  return rule;
}

Json TaxFilingStatusRule::toJson() const {
  Json json = Json::object();
  json["standard_deduction"] = effectiveStandardDeductionRule().toJson();
  if (additionalStandardDeductionAge65 != 0)
    json["additional_standard_deduction_age_65"] = additionalStandardDeductionAge65;
  json["personal_exemption"] = effectivePersonalExemptionRule().toJson();
  json["dependent_exemption"] = effectiveDependentExemptionRule().toJson();
  if (!incomeBrackets.empty()) json["income_brackets"] = taxBracketsToJson(incomeBrackets);
  if (preferentialIncomeBrackets) json["preferential_income_brackets"] = taxBracketsToJson(*preferentialIncomeBrackets);
  if (liabilityMethod) json["liability_method"] = liabilityMethod->toJson();
  if (preferentialLiabilityMethod) json["preferential_liability_method"] = preferentialLiabilityMethod->toJson();
  return json;
}

TaxJurisdictionKey TaxRulePack::jurisdictionKey() const {
  return TaxJurisdictionKey::normalized(country, region, locality);
}

const TaxFilingStatusRule& TaxRulePack::ruleFor(TaxFilingStatus status) const {
  if (const TaxFilingStatusRule* rule = filingStatuses.find(status)) return *rule;
  throw StateError("No filing status rule for " + std::string(configKey(status)) + " in " +
                   jurisdictionKey().storageKey() + " " + yearText(year));
}

const TaxExpenseDescriptor& TaxRulePack::descriptorFor(const std::string& component) const {
  if (const TaxExpenseDescriptor* descriptor = expenseDescriptors->find(component)) return *descriptor;
  throw StateError("No expense descriptor for component \"" + component + "\" in " + jurisdictionKey().storageKey() +
                   " " + yearText(year));
}

TaxRulePack TaxRulePack::withOwnRuleObjects() const {
  TaxRulePack copy = *this;
  copyRule(copy.payroll);
  copyRule(copy.payrollTaxDeduction);
  copyRule(copy.retirement);
  copyRule(copy.amt);
  copyRule(copy.seniorDeduction);
  copyRule(copy.rmd);
  copyRule(copy.niit);
  copyRule(copy.earlyDistributionTax);
  copyRule(copy.socialSecurityTaxability);
  copyRule(copy.irmaa);
  copyRule(copy.stateSocialSecurity);
  copyRule(copy.qbi);
  copyRule(copy.stateCapitalLoss);
  copyRule(copy.statePipeline);
  copyRule(copy.localPipeline);
  copyRule(copy.washingtonTax);
  copyRule(copy.expenseDescriptors);
  return copy;
}

TaxRulePack TaxRulePack::fromJson(const Json& object) {
  TaxRulePack pack;
  pack.country = requiredText(object, "country");
  pack.jurisdictionName = requiredText(object, "jurisdiction_name");
  const Json* year = member(object, "year");
  if (year == nullptr || !year->is_number()) throw FormatError("Tax rule pack missing numeric \"year\"");
  pack.kind = requiredText(object, "kind");
  pack.filingStatuses = readFilingStatuses(member(object, "filing_statuses"));
  pack.expenseDescriptors = std::make_shared<const OrderedMap<std::string, TaxExpenseDescriptor>>(
      readExpenseDescriptors(member(object, "expense_descriptors")));
  pack.stateSocialSecurityExclusionRate = readExclusionRate(object);
  checkStateIncomeSurtaxes(object);

  pack.locality = readLocality(object);
  const bool local = pack.kind == "local";
  if (local != pack.locality.has_value() || local != isPresent(member(object, "local_pipeline"))) {
    throw FormatError(
        "A \"local\" kind pack requires \"locality\" and \"local_pipeline\", and only a local pack may declare them");
  }
  pack.region = readRegion(object);
  pack.year = jsonread::toWholeNumber(*year, "year");

  pack.payroll = readRule<PayrollTaxRule>(object, "payroll");
  pack.payrollTaxDeduction = readRule<PayrollTaxDeductionRule>(object, "payroll_tax_deduction");
  pack.retirement = readRule<RetirementTaxRule>(object, "retirement");
  pack.amt = readRule<AlternativeMinimumTaxRule>(object, "amt");
  pack.seniorDeduction = readRule<SeniorDeductionRule>(object, "senior_deduction");
  pack.rmd = readRule<RequiredMinimumDistributionRule>(object, "rmd");
  pack.niit = readRule<NetInvestmentIncomeTaxRule>(object, "niit");
  pack.earlyDistributionTax = readRule<EarlyDistributionTaxRule>(object, "early_distribution_tax");
  pack.socialSecurityTaxability = readRule<SocialSecurityTaxabilityRule>(object, "social_security_taxability");
  pack.irmaa = readRule<IrmaaRule>(object, "irmaa");
  pack.stateSocialSecurity = readRule<StateSocialSecurityRule>(object, "state_social_security");
  pack.qbi = readRule<QualifiedBusinessIncomeRule>(object, "qbi");
  pack.capitalLossDeductionLimit = optionalPackNumber(object, "capital_loss_deduction_limit").value_or(0);
  pack.stateCapitalLoss = readRule<StateCapitalLossRule>(object, "state_capital_loss");
  pack.stateIncomeSurtaxes = readStateIncomeSurtaxes(object);
  pack.statePipeline = readRule<TaxComputationPipeline>(object, "state_pipeline");
  pack.localPipeline = readRule<LocalTaxPipeline>(object, "local_pipeline");
  if (const Json* projection = member(object, "future_year_projection"); isPresent(projection)) {
    pack.futureYearProjection = TaxRulePackFutureProjection::fromJson(ensureMap(projection, "future_year_projection"));
  }
  pack.childTaxCredit = optionalPackNumber(object, "child_tax_credit").value_or(defaultChildTaxCredit);
  pack.iraDeductionPhaseouts = parseIraPhaseouts(member(object, "ira_deduction_phaseouts"));
  pack.spousalIraDeductionPhaseout = parsePhaseoutRange(member(object, "spousal_ira_deduction_phaseout"));
  pack.rothCatchUpWageThreshold = optionalPackNumber(object, "roth_catch_up_wage_threshold");
  pack.stateRetirementDeduction = parseStateRetirementPolicy(member(object, "state_retirement_deduction"));
  pack.washingtonTax = readRule<WashingtonTaxRule>(object, "washington_tax");
  return pack;
}

Json TaxRulePack::toJson() const {
  Json json = Json::object();
  json["country"] = country;
  if (region) json["region"] = *region;
  if (locality) json["locality"] = *locality;
  json["jurisdiction_name"] = jurisdictionName;
  json["year"] = year;
  json["kind"] = kind;
  Json& statuses = json["filing_statuses"] = Json::object();
  for (const auto& [status, rule] : filingStatuses) statuses[std::string(configKey(status))] = rule.toJson();
  Json& descriptors = json["expense_descriptors"] = Json::object();
  for (const auto& [component, descriptor] : *expenseDescriptors) descriptors[component] = descriptor.toJson();
  writeRule(json, "payroll", payroll);
  writeRule(json, "payroll_tax_deduction", payrollTaxDeduction);
  writeRule(json, "retirement", retirement);
  writeRule(json, "amt", amt);
  writeRule(json, "senior_deduction", seniorDeduction);
  writeRule(json, "rmd", rmd);
  writeRule(json, "niit", niit);
  writeRule(json, "early_distribution_tax", earlyDistributionTax);
  writeRule(json, "social_security_taxability", socialSecurityTaxability);
  writeRule(json, "irmaa", irmaa);
  if (stateSocialSecurityExclusionRate > 0)
    json["state_social_security_exclusion_rate"] = stateSocialSecurityExclusionRate;
  writeRule(json, "state_social_security", stateSocialSecurity);
  writeRule(json, "qbi", qbi);
  if (capitalLossDeductionLimit > 0) json["capital_loss_deduction_limit"] = capitalLossDeductionLimit;
  writeRule(json, "state_capital_loss", stateCapitalLoss);
  if (!stateIncomeSurtaxes.empty()) {
    Json& surtaxes = json["state_income_surtaxes"] = Json::array();
    for (const auto& surtax : stateIncomeSurtaxes) surtaxes.push_back(surtax.toJson());
  }
  writeRule(json, "state_pipeline", statePipeline);
  writeRule(json, "local_pipeline", localPipeline);
  if (futureYearProjection) json["future_year_projection"] = futureYearProjection->toJson();
  json["child_tax_credit"] = childTaxCredit;
  if (!iraDeductionPhaseouts.empty()) {
    Json& phaseouts = json["ira_deduction_phaseouts"] = Json::object();
    for (const auto& [status, range] : iraDeductionPhaseouts) {
      phaseouts[std::string(configKey(status))] = phaseoutRangeToJson(range);
    }
  }
  if (spousalIraDeductionPhaseout)
    json["spousal_ira_deduction_phaseout"] = phaseoutRangeToJson(spousalIraDeductionPhaseout);
  if (rothCatchUpWageThreshold) json["roth_catch_up_wage_threshold"] = *rothCatchUpWageThreshold;
  if (stateRetirementDeduction != StateRetirementDeductionPolicy::none) {
    json["state_retirement_deduction"] = jsonName(stateRetirementDeduction);
  }
  writeRule(json, "washington_tax", washingtonTax);
  if (!metadata.empty()) json["metadata"] = metadata;
  return json;
}

}  // namespace kestrova::engine
