/*
 * Parses a tax rule pack from JSON, checks it, and writes it back out. Reading goes through small
 * helpers that turn a missing key into an empty value or a FormatError, and fromJson assembles
 * their results. A pack has two layers: a few fields sit directly on it, while the rest live in a
 * const UnindexedTaxRules object behind a shared pointer, so copying a pack shares that second
 * layer. Methods here dereference that pointer without a check, so it must be set before they are
 * called. Lookups by filing status or expense component throw StateError when nothing matches.
 */
#include "engine/tax/rules/tax_rule_pack.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// Treats an absent key and an explicit JSON null alike, so either one can switch an optional
// section off.
bool isPresent(const Json* value) {
  return value != nullptr && !value->is_null();
}

// The pointer refers to text inside the object, so it must not outlive that object or a change to
// it. Nothing is trimmed here: a string holding only spaces counts as non-empty.
const std::string* nonEmptyText(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) return nullptr;
  return &value->get_ref<const std::string&>();
}

// Absent, non-text and empty values all end in the same "missing" error, because nonEmptyText
// returns null for each of them.
const std::string& requiredText(const Json& object, std::string_view key) {
  const std::string* text = nonEmptyText(object, key);
  if (text == nullptr) throw FormatError("Tax rule pack missing \"" + std::string(key) + "\"");
  return *text;
}

// A number under `key`; none when absent or null.
std::optional<double> optionalPackNumber(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!isPresent(value)) return std::nullopt;
  // Numbers written as text, such as "2000" in quotes, are rejected rather than converted.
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

// Swaps the shared object for a fresh copy of itself, so the caller's pointer no longer refers to
// the object other packs hold. A null pointer stays null.
template <typename Rule>
void copyRule(std::shared_ptr<const Rule>& rule) {
  if (rule) rule = std::make_shared<const Rule>(*rule);
}

// A null rule leaves its key out altogether, which readRule turns back into a null pointer on the
// next read.
template <typename Rule>
void writeRule(Json& json, std::string_view key, const std::shared_ptr<const Rule>& rule) {
  if (rule) json[std::string(key)] = rule->toJson();
}

// Only a null pointer from member means "no rule" here. Unlike readRule, this does not test for
// JSON null, so such a value would be handed on to fromJsonValue.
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

// Gives 0 both for a missing rule and for one that has no constant value, so a 0 amount alone does
// not show that no rule exists.
double constantOrZero(const std::optional<TaxValueRule>& rule) {
  return rule ? rule->constantValue().value_or(0) : 0;
}

// The rule wins whenever it is set, and the amount is only a fallback. With a constant rule of
// 15000 and an amount changed to 16000, the result is still 15000, so code that changes an amount
// must also clear or replace the rule.
TaxValueRule effectiveRule(const std::optional<TaxValueRule>& rule, double amount) {
  return rule ? *rule : TaxValueRule::constantRule(amount);
}

bool isAdvanced(const std::optional<TaxValueRule>& rule) {
  return rule && !rule->constantValue();
}

// Trims and upper-cases the code, so " nyc " becomes "NYC". Non-text and blank values count as no
// locality instead of raising an error here; the check of local packs in fromJson then decides
// whether that is acceptable.
std::optional<std::string> readLocality(const Json& object) {
  const Json* value = member(object, "locality");
  if (value == nullptr || !value->is_string()) return std::nullopt;
  std::string locality = toUpperAscii(trim(value->get_ref<const std::string&>()));
  if (locality.empty()) return std::nullopt;
  return locality;
}

// Stricter than readLocality: a value that is neither null nor text throws. The text is trimmed
// but keeps its case, and a blank one counts as no region.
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
    // Unrecognised status keys are skipped before their contents are parsed, so a malformed rule
    // under such a key raises no error. If every key is skipped, the empty result is rejected
    // below.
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

// Returns a fraction from 0 to 1 inclusive, with 0 standing for an absent or null key.
double readExclusionRate(const Json& object) {
  const Json* value = member(object, "state_social_security_exclusion_rate");
  if (!isPresent(value)) return 0;
  // A non-number becomes NaN so that the single range check below rejects it along with infinities
  // and out-of-range values such as 1.2.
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
  // An empty list is an error, although leaving the key out is fine.
  if (!value->is_array() || value->empty()) throw FormatError("state_income_surtaxes must be a non-empty list");
  if (isPresent(member(object, "state_pipeline")) || isPresent(member(object, "washington_tax"))) {
    throw FormatError("state_income_surtaxes applies only to the simple state path; use state_pipeline.surtaxes");
  }
}

// Relies on checkStateIncomeSurtaxes having run first: the loop indexes the value as an array
// without testing its type. The path passed along, for example "state_income_surtaxes[0]" for the
// first entry, identifies the entry being parsed.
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

TaxValueRule TaxFilingStatusRule::effectiveStandardDeductionRule() const {
  return effectiveRule(standardDeductionRule, standardDeductionAmount);
}

TaxValueRule TaxFilingStatusRule::effectivePersonalExemptionRule() const {
  return effectiveRule(personalExemptionRule, personalExemptionAmount);
}

TaxValueRule TaxFilingStatusRule::effectiveDependentExemptionRule() const {
  return effectiveRule(dependentExemptionRule, dependentExemptionAmount);
}

// Tests both that the list is set and that it has entries, since code building a rule directly
// could set an empty list.
bool TaxFilingStatusRule::hasPreferentialIncomeBrackets() const {
  return preferentialIncomeBrackets && !preferentialIncomeBrackets->empty();
}

// A value rule counts only when it has no constant value, so a plain fixed deduction does not make
// the filing rule advanced. Either liability method does so merely by being set.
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
  // Income brackets may be missing as long as one of the two liability methods is given, and the
  // preferential one is enough to pass.
  if (rule.incomeBrackets.empty() && !rule.liabilityMethod && !rule.preferentialLiabilityMethod) {
    throw FormatError("Tax filing rule requires income_brackets or liability_method");
  }
  rule.additionalStandardDeductionAge65 = readOptionalDouble(member(object, "additional_standard_deduction_age_65"),
                                                             "filing_status.additional_standard_deduction_age_65");
  // An empty list is stored as unset, so toJson leaves the key out instead of writing an empty
  // array.
  if (!preferential.empty()) rule.preferentialIncomeBrackets = std::move(preferential);
  // The amounts are derived from the rules read above, so they must be set after them. A rule
  // without a constant value leaves its amount at 0, but the effective rule methods still return
  // the rule itself.
  rule.standardDeductionAmount = constantOrZero(rule.standardDeductionRule);
  rule.personalExemptionAmount = constantOrZero(rule.personalExemptionRule);
  rule.dependentExemptionAmount = constantOrZero(rule.dependentExemptionRule);
  return rule;
}

// The three value rules are written even if none was set. With no personal exemption rule and an
// amount of 0, the output carries a constant rule of 0, which then reads back as a rule that is
// set.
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
  return TaxJurisdictionKey::normalized(unindexed->country, unindexed->region, unindexed->locality);
}

// Works on a copy, so the projection entries never reach the shared rules. They replace stored
// metadata entries with the same keys.
Json TaxRulePack::metadata() const {
  Json result = unindexed->metadata;
  if (projection) {
    result["projected"] = true;
    result["projection_source_year"] = projection->sourceYear;
    result["projection_inflation_factor"] = projection->inflationFactor;
  }
  return result;
}

// The reference points into this pack's own map, so it must not be kept beyond the pack or a
// change to its filing statuses.
const TaxFilingStatusRule& TaxRulePack::ruleFor(TaxFilingStatus status) const {
  if (const TaxFilingStatusRule* rule = filingStatuses.find(status)) return *rule;
  throw StateError("No filing status rule for " + std::string(configKey(status)) + " in " +
                   jurisdictionKey().storageKey() + " " + yearText(year));
}

// The reference points into the shared rules object, which lives as long as some pack or other
// owner still holds it.
const TaxExpenseDescriptor& TaxRulePack::descriptorFor(std::string_view component) const {
  if (const TaxExpenseDescriptor* descriptor = unindexed->expenseDescriptors.find(component)) return *descriptor;
  throw StateError("No expense descriptor for component \"" + std::string(component) + "\" in " +
                   jurisdictionKey().storageKey() + " " + yearText(year));
}

// Returns a pack whose rule objects are separate from this one's, whereas a plain copy would share
// them. Each shared rule pointer that fromJson fills is copied here, so a new one has to be added
// in this method as well as in fromJson and toJson. Whatever a rule type's own copy constructor
// shares stays shared.
TaxRulePack TaxRulePack::withOwnRuleObjects() const {
  // The shared rules are const, so the changes are made on a local copy that is wrapped in a new
  // pointer below.
  UnindexedTaxRules rules = *unindexed;
  copyRule(rules.payroll);
  copyRule(rules.payrollTaxDeduction);
  copyRule(rules.seniorDeduction);
  copyRule(rules.rmd);
  copyRule(rules.niit);
  copyRule(rules.earlyDistributionTax);
  copyRule(rules.socialSecurityTaxability);
  copyRule(rules.stateSocialSecurity);
  copyRule(rules.stateCapitalLoss);
  copyRule(rules.statePipeline);
  copyRule(rules.localPipeline);
  copyRule(rules.washingtonTax);
  TaxRulePack copy = *this;
  copy.unindexed = std::make_shared<const UnindexedTaxRules>(std::move(rules));
  copyRule(copy.retirement);
  copyRule(copy.amt);
  copyRule(copy.irmaa);
  copyRule(copy.qbi);
  return copy;
}

// The order of the steps decides which error is reported when several fields are bad. The pack is
// returned only after everything has parsed; any failure leaves by exception.
TaxRulePack TaxRulePack::fromJson(const Json& object) {
  UnindexedTaxRules rules;
  TaxRulePack pack;
  rules.country = requiredText(object, "country");
  rules.jurisdictionName = requiredText(object, "jurisdiction_name");
  const Json* year = member(object, "year");
  if (year == nullptr || !year->is_number()) throw FormatError("Tax rule pack missing numeric \"year\"");
  rules.kind = requiredText(object, "kind");
  pack.filingStatuses = readFilingStatuses(member(object, "filing_statuses"));
  rules.expenseDescriptors = readExpenseDescriptors(member(object, "expense_descriptors"));
  rules.stateSocialSecurityExclusionRate = readExclusionRate(object);
  // Must come before readStateIncomeSurtaxes further down, which trusts the shape verified here.
  checkStateIncomeSurtaxes(object);

  rules.locality = readLocality(object);
  const bool local = rules.kind == "local";
  // The three facts must agree: kind is exactly "local", a locality exists, and local_pipeline is
  // present. A "state" pack with locality "NYC" fails because false differs from true, and a local
  // pack with a blank locality fails because readLocality returned none. The comparison is
  // case-sensitive, so "Local" counts as not local.
  if (local != rules.locality.has_value() || local != isPresent(member(object, "local_pipeline"))) {
    throw FormatError(
        "A \"local\" kind pack requires \"locality\" and \"local_pipeline\", and only a local pack may declare them");
  }
  rules.region = readRegion(object);
  pack.year = jsonread::toWholeNumber(*year, "year");

  rules.payroll = readRule<PayrollTaxRule>(object, "payroll");
  rules.payrollTaxDeduction = readRule<PayrollTaxDeductionRule>(object, "payroll_tax_deduction");
  pack.retirement = readRule<RetirementTaxRule>(object, "retirement");
  pack.amt = readRule<AlternativeMinimumTaxRule>(object, "amt");
  rules.seniorDeduction = readRule<SeniorDeductionRule>(object, "senior_deduction");
  rules.rmd = readRule<RequiredMinimumDistributionRule>(object, "rmd");
  rules.niit = readRule<NetInvestmentIncomeTaxRule>(object, "niit");
  rules.earlyDistributionTax = readRule<EarlyDistributionTaxRule>(object, "early_distribution_tax");
  rules.socialSecurityTaxability = readRule<SocialSecurityTaxabilityRule>(object, "social_security_taxability");
  pack.irmaa = readRule<IrmaaRule>(object, "irmaa");
  rules.stateSocialSecurity = readRule<StateSocialSecurityRule>(object, "state_social_security");
  pack.qbi = readRule<QualifiedBusinessIncomeRule>(object, "qbi");
  rules.capitalLossDeductionLimit = optionalPackNumber(object, "capital_loss_deduction_limit").value_or(0);
  rules.stateCapitalLoss = readRule<StateCapitalLossRule>(object, "state_capital_loss");
  rules.stateIncomeSurtaxes = readStateIncomeSurtaxes(object);
  rules.statePipeline = readRule<TaxComputationPipeline>(object, "state_pipeline");
  rules.localPipeline = readRule<LocalTaxPipeline>(object, "local_pipeline");
  if (const Json* projection = member(object, "future_year_projection"); isPresent(projection)) {
    rules.futureYearProjection = TaxRulePackFutureProjection::fromJson(ensureMap(projection, "future_year_projection"));
  }
  // An absent credit takes the default rather than 0, so a pack that grants no credit has to state
  // 0 explicitly.
  rules.childTaxCredit =
      optionalPackNumber(object, "child_tax_credit").value_or(UnindexedTaxRules::defaultChildTaxCredit);
  rules.iraDeductionPhaseouts = parseIraPhaseouts(member(object, "ira_deduction_phaseouts"));
  rules.spousalIraDeductionPhaseout = parsePhaseoutRange(member(object, "spousal_ira_deduction_phaseout"));
  rules.rothCatchUpWageThreshold = optionalPackNumber(object, "roth_catch_up_wage_threshold");
  rules.stateRetirementDeduction = parseStateRetirementPolicy(member(object, "state_retirement_deduction"));
  rules.washingtonTax = readRule<WashingtonTaxRule>(object, "washington_tax");
  // Done last because it moves the rules away and makes them const; further assignments to the
  // local variable would not reach the pack.
  pack.unindexed = std::make_shared<const UnindexedTaxRules>(std::move(rules));
  return pack;
}

// Optional values are left out when they equal what fromJson assumes for a missing key, which
// keeps the output short without changing those fields on a later read.
Json TaxRulePack::toJson() const {
  const UnindexedTaxRules& rules = *unindexed;
  Json json = Json::object();
  json["country"] = rules.country;
  if (rules.region) json["region"] = *rules.region;
  if (rules.locality) json["locality"] = *rules.locality;
  json["jurisdiction_name"] = rules.jurisdictionName;
  json["year"] = year;
  json["kind"] = rules.kind;
  // The reference into the parent object is filled at once, before the next key is added to it.
  Json& statuses = json["filing_statuses"] = Json::object();
  for (const auto& [status, rule] : filingStatuses) statuses[std::string(configKey(status))] = rule.toJson();
  Json& descriptors = json["expense_descriptors"] = Json::object();
  for (const auto& [component, descriptor] : rules.expenseDescriptors) descriptors[component] = descriptor.toJson();
  writeRule(json, "payroll", rules.payroll);
  writeRule(json, "payroll_tax_deduction", rules.payrollTaxDeduction);
  writeRule(json, "retirement", retirement);
  writeRule(json, "amt", amt);
  writeRule(json, "senior_deduction", rules.seniorDeduction);
  writeRule(json, "rmd", rules.rmd);
  writeRule(json, "niit", rules.niit);
  writeRule(json, "early_distribution_tax", rules.earlyDistributionTax);
  writeRule(json, "social_security_taxability", rules.socialSecurityTaxability);
  writeRule(json, "irmaa", irmaa);
  // A rate of 0 is omitted because readExclusionRate gives 0 for a missing key.
  if (rules.stateSocialSecurityExclusionRate > 0)
    json["state_social_security_exclusion_rate"] = rules.stateSocialSecurityExclusionRate;
  writeRule(json, "state_social_security", rules.stateSocialSecurity);
  writeRule(json, "qbi", qbi);
  if (rules.capitalLossDeductionLimit > 0) json["capital_loss_deduction_limit"] = rules.capitalLossDeductionLimit;
  writeRule(json, "state_capital_loss", rules.stateCapitalLoss);
  if (!rules.stateIncomeSurtaxes.empty()) {
    Json& surtaxes = json["state_income_surtaxes"] = Json::array();
    for (const auto& surtax : rules.stateIncomeSurtaxes) surtaxes.push_back(surtax.toJson());
  }
  writeRule(json, "state_pipeline", rules.statePipeline);
  writeRule(json, "local_pipeline", rules.localPipeline);
  if (rules.futureYearProjection) json["future_year_projection"] = rules.futureYearProjection->toJson();
  // Written even when it is 0, since leaving it out would make fromJson put the default credit in
  // its place.
  json["child_tax_credit"] = rules.childTaxCredit;
  if (!rules.iraDeductionPhaseouts.empty()) {
    Json& phaseouts = json["ira_deduction_phaseouts"] = Json::object();
    for (const auto& [status, range] : rules.iraDeductionPhaseouts) {
      phaseouts[std::string(configKey(status))] = phaseoutRangeToJson(range);
    }
  }
  if (rules.spousalIraDeductionPhaseout)
    json["spousal_ira_deduction_phaseout"] = phaseoutRangeToJson(rules.spousalIraDeductionPhaseout);
  // Tests whether the threshold is set, not its size, so a threshold of 0 is still written and
  // stays distinct from none.
  if (rules.rothCatchUpWageThreshold) json["roth_catch_up_wage_threshold"] = *rules.rothCatchUpWageThreshold;
  if (rules.stateRetirementDeduction != StateRetirementDeductionPolicy::none) {
    json["state_retirement_deduction"] = jsonName(rules.stateRetirementDeduction);
  }
  writeRule(json, "washington_tax", rules.washingtonTax);
  // Uses the merged metadata, so a projected pack carries its projection entries even when it has
  // no stored metadata.
  if (Json meta = metadata(); !meta.empty()) json["metadata"] = std::move(meta);
  return json;
}

}  // namespace kestrova::engine
