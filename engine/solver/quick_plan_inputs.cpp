/*
 * Checks the answers of a quick plan questionnaire, fills in the ages left blank, and writes the
 * answers as JSON. QuickPlanInputs::validate runs the checks from the top down and hands each
 * nested struct a dotted prefix, to which the struct adds its field name, so a message carries the
 * full path. The first broken rule throws ArgumentError and ends the pass, so the order of the
 * checks decides which message a caller sees. Resolved ages are worked out on each call and not
 * stored, so the JSON holds what was given rather than the defaults.
 */
#include "engine/solver/quick_plan_inputs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/plan/cash_policy_registry.h"
#include "engine/solver/us_state_codes.h"
#include "engine/tax/locality_code.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

namespace {

// An absent value leaves its key out instead of writing null; QuickPlanAssumptions::isEmpty
// depends on this.
template <typename T>
void putWhenPresent(Json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

std::string joined(std::string_view prefix, std::string_view suffix) {
  std::string text(prefix);
  text.append(suffix);
  return text;
}

// NaN compares false with everything, so `value < 0` alone would let it through; isfinite stops
// both NaN and infinity.
void validateMoney(std::string_view prefix, double value) {
  if (!std::isfinite(value) || value < 0) throw ArgumentError(joined(prefix, " must be finite and non-negative"));
}

// Three fractions of one whole, such as a tax split or an allocation.
void validateFractions(std::initializer_list<double> values, std::string_view prefix) {
  double sum = 0;
  for (const double value : values) {
    if (!std::isfinite(value) || value < 0 || value > 1) {
      throw ArgumentError(joined(prefix, " values must be finite and in [0, 1]"));
    }
    sum += value;
  }
  // Decimal fractions rarely add up exactly in binary: 0.7 + 0.2 + 0.1 gives 0.9999999999999999.
  // The tolerance accepts that, while 0.5 + 0.4 + 0 is refused with "got 0.9".
  if (std::abs(sum - 1) > 1e-9) throw ArgumentError(joined(prefix, " values must sum to 1.0, got ") + doubleText(sum));
}

void validateFinite(std::string_view prefix, std::string_view name, const std::optional<double>& value) {
  if (value && !std::isfinite(*value)) throw ArgumentError(joined(prefix, ".") + std::string(name) + " must be finite");
}

// Absent passes, since a default stands in for it. The negated test puts NaN, infinity, zero and
// negatives under one message.
void validatePositive(std::string_view prefix, std::string_view name, const std::optional<double>& value) {
  if (value && !(std::isfinite(*value) && *value > 0)) {
    throw ArgumentError(joined(prefix, ".") + std::string(name) + " must be finite and positive");
  }
}

}  // namespace

void QuickPlanPersonInputs::validate(std::string_view prefix) const {
  // Throws on every call, so each check below may rely on the ones above it having passed.
  const auto fail = [prefix](std::string_view suffix) { throw ArgumentError(joined(prefix, suffix)); };
  if (currentAge < 18 || currentAge > 100) fail(".currentAge must be between 18 and 100");
  validateMoney(joined(prefix, ".annualIncome"), annualIncome);
  validateMoney(joined(prefix, ".annualSavings"), annualSavings);
  // Both amounts are known to be finite here; with a NaN this comparison would be false and the
  // rule would not fire.
  if (annualSavings > annualIncome) fail(".annualSavings cannot exceed " + joined(prefix, ".annualIncome"));
  // The resolved age is checked, not the optional, so a default has to satisfy the same rules as a
  // given age.
  const int64_t retirement = resolvedRetirementAge();
  if (retirement < currentAge || retirement > 100) fail(".retirementAge must be between currentAge and 100");
  const int64_t longevity = resolvedLongevityAge();
  // The default of 95 can fail too: at a current age of 95 retirement also resolves to 95, and 95
  // is not after 95. Someone that old has to give a longevity age.
  if (longevity <= currentAge || longevity <= retirement || longevity > 120) {
    fail(".longevityAge must be after current and retirement ages and at most 120");
  }
  const int64_t claimAge = resolvedSocialSecurityClaimAge();
  if (claimAge < 62 || claimAge > 70) fail(".socialSecurityClaimAge must be between 62 and 70");
  if (annualSocialSecurity) validateMoney(joined(prefix, ".annualSocialSecurity"), *annualSocialSecurity);
}

void SavingsTaxSplit::validate(std::string_view prefix) const {
  validateFractions({taxDeferred, taxFree, taxable}, prefix);
}

void QuickPlanAllocation::validate(std::string_view prefix) const {
  validateFractions({stock, bond, cash}, prefix);
}

EntityAllocation QuickPlanAllocation::toEntityAllocation() const {
  return EntityAllocation({{EntityType::stock, stock}, {EntityType::bond, bond}, {EntityType::cash, cash}});
}

// Rates are first checked for being finite, then the two bond rates for their lower bounds. The
// deviations are missing from the first group because validatePositive covers finiteness itself.
void QuickPlanAssumptions::validate(std::string_view prefix) const {
  validateFinite(prefix, "inflationRate", inflationRate);
  validateFinite(prefix, "capitalGrowthRate", capitalGrowthRate);
  validateFinite(prefix, "dividendYield", dividendYield);
  validateFinite(prefix, "cashInterestRate", cashInterestRate);
  validateFinite(prefix, "bondYield", bondYield);
  validateFinite(prefix, "bondInterestYield", bondInterestYield);
  // The bound is exclusive: -0.99 passes and -1 does not.
  if (bondYield && *bondYield <= -1) throw ArgumentError(joined(prefix, ".bondYield must be greater than -1"));
  if (bondInterestYield && *bondInterestYield < 0) {
    throw ArgumentError(joined(prefix, ".bondInterestYield must be nonnegative"));
  }
  validatePositive(prefix, "capitalGrowthStandardDeviation", capitalGrowthStandardDeviation);
  validatePositive(prefix, "bondYieldStandardDeviation", bondYieldStandardDeviation);
  validatePositive(prefix, "inflationStandardDeviation", inflationStandardDeviation);
}

void QuickPlanInputs::validate() const {
  // Called only for the error it throws on a bad policy; the result is dropped. Being first, it
  // wins over any bad field below.
  CashPolicyRegistry::instance().resolve(cashManagementPolicy);
  primary.validate("quickInputs.primary");
  if (spouse) spouse->validate("quickInputs.spouse");
  validateMoney("quickInputs.totalSavings", totalSavings);
  validateMoney("quickInputs.annualSpending", annualSpending);
  if (taxSplit) taxSplit->validate("quickInputs.taxSplit");
  if (allocation) allocation->validate("quickInputs.allocation");
  assumptions.validate("quickInputs.assumptions");
  if (taxableCostBasisFraction &&
      !(std::isfinite(*taxableCostBasisFraction) && *taxableCostBasisFraction >= 0 && *taxableCostBasisFraction <= 1)) {
    throw ArgumentError("quickInputs.taxableCostBasisFraction must be in [0, 1]");
  }
  // Normalized before the lookup, so " nj" is checked as "NJ". The member itself keeps its
  // original spelling, and the local copy serves the locality check below.
  const std::optional<std::string> state = stateCode ? std::optional(normalizedCode(*stateCode)) : std::nullopt;
  if (state && !isSupportedUsStateCode(*state))
    throw ArgumentError("quickInputs.stateCode is not a supported U.S. state");

  const std::string locality = normalizedCode(localityCode);
  // Ends validation, so a new rule placed below this line would be skipped for every plan without
  // a locality.
  if (locality == "NONE") return;
  const auto parsed = LocalityCode::tryParse(locality);
  if (!parsed) throw ArgumentError("quickInputs.localityCode must look like NY-NYC or be NONE");
  // Without a state code there is nothing to compare with here, and a well-formed locality passes
  // alone.
  if (state && parsed->first != *state) {
    throw ArgumentError("quickInputs.localityCode " + locality + " is not in quickInputs.stateCode " + *state);
  }
}

// A person of 40 gets 65 and one of 70 gets 70, so the default is never in the past. The explicit
// int64_t is needed because the literal 65 is an int and std::max would not deduce one type.
int64_t QuickPlanPersonInputs::resolvedRetirementAge() const {
  return retirementAge.value_or(std::max<int64_t>(currentAge, 65));
}

int64_t QuickPlanPersonInputs::resolvedLongevityAge() const {
  return longevityAge.value_or(95);
}

int64_t QuickPlanPersonInputs::resolvedSocialSecurityClaimAge() const {
  return socialSecurityClaimAge.value_or(67);
}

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

Json QuickPlanAllocation::toJson() const {
  return Json{{"stock", stock}, {"bond", bond}, {"cash", cash}};
}

// Judged by the JSON, so a new assumption counts as present only once toJson writes it.
bool QuickPlanAssumptions::isEmpty() const {
  return toJson().empty();
}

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

// Codes are written as entered, not normalized. The optional parts, a cleared penalty flag and
// empty assumptions get no key, so a reader has to treat a missing key as the default.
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
