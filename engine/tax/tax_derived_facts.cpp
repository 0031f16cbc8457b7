/*
 * Answers a rule's question for a number from the facts worked out for a tax computation.
 * valueOf() is the general entry: it looks at the kind of a reference and passes it to the lookup
 * for plain facts, income types, age counts or tax components. References that cannot be answered
 * throw StateError, while a missing income type or age count is an ordinary 0. copyWith() makes
 * the variant that carries the running amounts from one rule to the next.
 */
#include "engine/tax/tax_derived_facts.h"

#include <cstdint>
#include <optional>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

// Turns a key's text into a selector, or throws StateError with a message built from that key.
TaxComponentSelector taxComponentSelectorFromConfigKey(std::string_view key) {
  if (const auto selector = tryParseTaxComponentSelector(key)) return *selector;
  throw StateError(unsupportedTaxComponentMessage(key));
}

double TaxDerivedFacts::valueOf(const TaxFactReference& reference) const {
  using Kind = TaxFactReferenceKind;
  switch (reference.kind) {
    case Kind::fact: return fact(reference.fact);
    case Kind::suppliedValue:
      // Absence is what counts here, not the number: a supplied 0 is returned, and only a missing
      // value throws.
      if (const std::optional<double>& value = suppliedValues.of(reference.suppliedValue)) return *value;
      throw StateError(unsupportedReferenceMessage(reference.name));
    case Kind::incomeType: return incomeTypeAmount(reference.incomeType);
    case Kind::ageCount: return ageCountAtLeast(reference.atLeastAge);
    case Kind::taxComponent: return taxComponentAmount(reference.component);
    // Such a reference carries its own failure text, which is thrown below once its value is asked
    // for.
    case Kind::unresolvable: break;
  }
  throw StateError(reference.failure);
}

double TaxDerivedFacts::fact(TaxFact fact) const {
  switch (fact) {
    // Rules see the status as the enum's underlying number, so reordering the enumerators would
    // change what they compare against.
    case TaxFact::filingStatus: return static_cast<double>(filingStatus);
    case TaxFact::ordinaryIncome: return ordinaryIncome;
    case TaxFact::preferentialIncome: return preferentialIncome;
    case TaxFact::federalAgi: return federalAgi;
    case TaxFact::federalTaxableIncome: return federalTaxableIncome;
    case TaxFact::taxableSocialSecurity: return taxableSocialSecurity;
    case TaxFact::standardDeduction: return standardDeduction;
    case TaxFact::itemizedDeductions: return itemizedDeductions;
    case TaxFact::additionalAdjustments: return additionalAdjustments;
    case TaxFact::dependentCount: return static_cast<double>(dependentCount);
    case TaxFact::earnedIncome: return earnedIncome;
    case TaxFact::qbiDeduction: return qbiDeduction;
    case TaxFact::netCapitalGain: return netCapitalGain;
    case TaxFact::stateItemizedDeduction: return stateItemizedDeduction;
    case TaxFact::federalItemizes: return federalItemizes ? 1.0 : 0.0;
    case TaxFact::stateStartingIncome: return stateStartingIncome;
    case TaxFact::taxableIncomeBeforeCurrentRule: return taxableIncomeBeforeCurrentRule;
    case TaxFact::taxBeforeCurrentAdjustment: return taxBeforeCurrentAdjustment;
    case TaxFact::netInvestmentIncome:
      // A loss can offset other investment income but not take the sum below 0: interest of 100,
      // dividends of 50 and a loss of 3000 give 0, not -2850.
      return maxKeepNan(taxableInterest + qualifiedDividends + nonQualifiedDividends + otherNetInvestmentIncome +
                            federalCapitalGainOrLoss,
                        0.0);
  }
  return 0;
}

// Parses the key on each call; valueOf() skips this because its reference already holds a
// selector.
double TaxDerivedFacts::resolveTaxComponent(std::string_view key) const {
  return taxComponentAmount(taxComponentSelectorFromConfigKey(key));
}

double TaxDerivedFacts::taxComponentAmount(TaxComponentSelector selector) const {
  switch (selector) {
    case TaxComponentSelector::taxableInterest: return taxableInterest;
    case TaxComponentSelector::shortTermCapitalGains: return shortTermCapitalGains;
    case TaxComponentSelector::longTermCapitalGains: return longTermCapitalGains;
    // The plain sum of both terms, with no floor: -200 short and 500 long give 300, and a net loss
    // stays negative. The federal gain or loss below is a separate field, not this sum.
    case TaxComponentSelector::capitalGainsTotal: return shortTermCapitalGains + longTermCapitalGains;
    case TaxComponentSelector::federalCapitalGainOrLoss: return federalCapitalGainOrLoss;
    case TaxComponentSelector::qualifiedDividends: return qualifiedDividends;
    case TaxComponentSelector::nonQualifiedDividends: return nonQualifiedDividends;
    case TaxComponentSelector::dividendsTotal: return qualifiedDividends + nonQualifiedDividends;
  }
  return 0;
}

double TaxDerivedFacts::ageCountAtLeast(int64_t age) const {
  // Without a table, or for an age it has no entry for, the answer is 0 members.
  const double* count = ageCountsAtLeast ? ageCountsAtLeast->find(age) : nullptr;
  return count ? *count : 0;
}

double TaxDerivedFacts::incomeTypeAmount(const TaxIncomeTypeKey& key) const {
  // A key without a resolved type matches no income and counts as 0, as does a type with no
  // amount.
  if (!incomeTypeAmounts || !key.type) return 0;
  const double* amount = incomeTypeAmounts->find(*key.type);
  return amount ? *amount : 0;
}

// Only these two running amounts can be patched. Presence decides, so a given 0 does replace the
// old amount.
TaxDerivedFacts TaxDerivedFacts::copyWith(const TaxDerivedFactsPatch& patch) const {
  TaxDerivedFacts copy = *this;
  if (patch.taxableIncomeBeforeCurrentRule) copy.taxableIncomeBeforeCurrentRule = *patch.taxableIncomeBeforeCurrentRule;
  if (patch.taxBeforeCurrentAdjustment) copy.taxBeforeCurrentAdjustment = *patch.taxBeforeCurrentAdjustment;
  return copy;
}

}  // namespace kestrova::engine
