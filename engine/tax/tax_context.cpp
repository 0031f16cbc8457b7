/*
 * Builds and copies the tax inputs of a household or tax year and derives jurisdiction keys and
 * inflation factors from them. The copying methods leave the original untouched and change only
 * the copy. State amounts are the one input changed in place, and they pass a check and a key
 * clean-up first. The keys and factors are computed from the current fields on each call, so a
 * changed field shows in the next result.
 */
#include "engine/tax/tax_context.h"

#include <cmath>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/tax/locality_code.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {
namespace {

// Two overloads cover plain and optional fields. For a given field, template deduction fits only
// one of them, so copyWith can treat both sorts alike.
template <typename T>
void replaceIfGiven(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

template <typename T>
void replaceIfGiven(std::optional<T>& field, const std::optional<T>& value) {
  if (value) field = value;
}

// Builds a checked copy with normalized keys. The first bad amount throws, and the partly built
// copy is simply discarded.
StateAmounts frozenStateAmounts(const StateAmounts& amounts, bool allowNegative) {
  StateAmounts frozen;
  for (const auto& [code, amount] : amounts) {
    if (!std::isfinite(amount) || (!allowNegative && amount < 0)) {
      throw ArgumentError(std::string("Invalid argument (state amount): ") +
                              (allowNegative ? "must be finite" : "must be finite and nonnegative") + ": " +
                              doubleText(amount),
                          "state amount");
    }
    // Different spellings can meet in one key: " ny" at 100 followed by "NY" at -50 leaves a
    // single "NY" at -50.
    frozen.insertOrAssign(normalizedCode(code), amount);
  }
  return frozen;
}

}  // namespace

TaxContext::TaxContext(TaxFilingStatus filingStatus, TaxResidency residency, std::optional<int64_t> taxYear,
                       double taxInflationRate)
    : taxYear(taxYear),
      residency(std::move(residency)),
      filingStatus(filingStatus),
      taxInflationRate(taxInflationRate) {}

TaxContext TaxContext::fromUserAccountContext(const UserAccountContext& household) {
  TaxResidency residency{household.countryCode, household.stateCode, household.localityCode};
  TaxContext context(household.filingStatus(), residency.normalized());
  // The household is kept with its codes as entered; only the residency above is normalized.
  context.userAccountContext = household;
  return context;
}

// What the patch has no field for, such as payroll contributions, dividend ids and state amounts,
// carries over from this context. A new residency is stored as given, without normalizing.
TaxContext TaxContext::copyWith(const TaxContextPatch& patch) const {
  TaxContext copy = *this;
  replaceIfGiven(copy.taxYear, patch.taxYear);
  replaceIfGiven(copy.residency, patch.residency);
  replaceIfGiven(copy.filingStatus, patch.filingStatus);
  replaceIfGiven(copy.perUserRetirementContributions, patch.perUserRetirementContributions);
  replaceIfGiven(copy.taxInflationRate, patch.taxInflationRate);
  // Factor and base year are replaced independently, so a patch with only one of them pairs it
  // with the other's old value.
  replaceIfGiven(copy.taxInflationFactor, patch.taxInflationFactor);
  replaceIfGiven(copy.taxInflationBaseYear, patch.taxInflationBaseYear);
  replaceIfGiven(copy.userAccountContext, patch.userAccountContext);
  replaceIfGiven(copy.irmaaLookback, patch.irmaaLookback);
  replaceIfGiven(copy.capitalLossCarryforward, patch.capitalLossCarryforward);
  replaceIfGiven(copy.stateCapitalLossCarryforward, patch.stateCapitalLossCarryforward);
  return copy;
}

TaxContext TaxContext::withIrmaaLookback(std::optional<IrmaaLookback> lookback) const {
  TaxContext copy = *this;
  copy.irmaaLookback = std::move(lookback);
  return copy;
}

void TaxContext::setStateAmounts(const StateAmounts& capitalGainsExclusions, const StateAmounts& incomeAdjustments,
                                 const StateAmounts& itemizedDeductions) {
  // All three maps are checked before any member is assigned, so a throw leaves the old amounts
  // whole.
  auto exclusions = frozenStateAmounts(capitalGainsExclusions, false);
  auto adjustments = frozenStateAmounts(incomeAdjustments, true);
  auto deductions = frozenStateAmounts(itemizedDeductions, false);
  stateCapitalGainsExclusions_ = std::move(exclusions);
  stateIncomeAdjustments_ = std::move(adjustments);
  stateItemizedDeductions_ = std::move(deductions);
}

TaxContext TaxContext::normalized() const {
  TaxContext copy = *this;
  copy.residency = residency.normalized();
  return copy;
}

TaxJurisdictionKey TaxContext::jurisdictionKey() const {
  return TaxJurisdictionKey::normalized(residency.countryCode, residency.regionCode);
}

std::optional<TaxJurisdictionKey> TaxContext::localJurisdictionKey() const {
  auto parsed = LocalityCode::tryParse(residency.localityCode);
  if (!parsed || !residency.regionCode) return std::nullopt;
  // The parsed state is already upper-case, but the residency may not be normalized, so its code
  // is normalized before comparing. Region "NJ" with locality "NY-NYC" therefore gives no key.
  if (parsed->first != normalizedCode(*residency.regionCode)) return std::nullopt;
  return TaxJurisdictionKey::normalized(residency.countryCode, parsed->first, parsed->second);
}

double TaxContext::taxInflationFactorFor(int64_t fromYear, int64_t toYear) const {
  return taxInflation().factorBetween(fromYear, toYear);
}

}  // namespace kestrova::engine
