#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/alternative_minimum_tax_rule.h"
#include "engine/tax/rules/irmaa_rule.h"
#include "engine/tax/rules/qualified_business_income_rule.h"
#include "engine/tax/rules/retirement_tax_rule.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_value_rule.h"
#include "engine/tax/rules/unindexed_tax_rules.h"
#include "engine/tax/tax_jurisdiction_key.h"

namespace kestrova::engine {

// The rules of one filing status. The three amounts are the constants of their value rules,
// 0 when a rule is absent or not a constant.
struct TaxFilingStatusRule {
  double standardDeductionAmount = 0;
  double additionalStandardDeductionAge65 = 0;
  double personalExemptionAmount = 0;
  double dependentExemptionAmount = 0;
  std::vector<TaxBracket> incomeBrackets;
  std::optional<std::vector<TaxBracket>> preferentialIncomeBrackets;  // never an empty list
  std::optional<TaxValueRule> standardDeductionRule;
  std::optional<TaxValueRule> personalExemptionRule;
  std::optional<TaxValueRule> dependentExemptionRule;
  std::optional<TaxLiabilityMethod> liabilityMethod;
  std::optional<TaxLiabilityMethod> preferentialLiabilityMethod;

  // The stored rule, or a constant rule holding the amount.
  TaxValueRule effectiveStandardDeductionRule() const;
  TaxValueRule effectivePersonalExemptionRule() const;
  TaxValueRule effectiveDependentExemptionRule() const;

  bool hasPreferentialIncomeBrackets() const;
  // A stored value rule that is not a constant, or a liability method.
  bool hasAdvancedRuleObjects() const;

  static TaxFilingStatusRule fromJson(const Json& object);
  Json toJson() const;
};

// The tax rules of one jurisdiction (federal, a state or a locality) for one tax year. Shared
// as std::shared_ptr<const TaxRulePack>. Its fields are what a projection into a later year
// changes; the rest lies in `unindexed`, shared by a pack and the packs projected from it, as are
// the optional rule objects.
struct TaxRulePack {
  // Where a projected pack was carried from.
  struct Projection {
    int64_t sourceYear = 0;
    double inflationFactor = 1;
  };

  std::shared_ptr<const UnindexedTaxRules> unindexed = std::make_shared<const UnindexedTaxRules>();  // never null
  int64_t year = 0;
  OrderedMap<TaxFilingStatus, TaxFilingStatusRule> filingStatuses;
  std::shared_ptr<const RetirementTaxRule> retirement;
  std::shared_ptr<const AlternativeMinimumTaxRule> amt;
  std::shared_ptr<const IrmaaRule> irmaa;
  std::shared_ptr<const QualifiedBusinessIncomeRule> qbi;
  std::optional<Projection> projection;  // none for a pack as read

  TaxJurisdictionKey jurisdictionKey() const;
  // The unindexed metadata with the projection's entries, which keep their place when it names them.
  Json metadata() const;

  // A copy whose rule objects are copies too, shared with nobody else yet: the reference counts
  // of a pack that every thread shares are written by every thread that copies it.
  TaxRulePack withOwnRuleObjects() const;

  // StateError when the pack has no rule for the status.
  const TaxFilingStatusRule& ruleFor(TaxFilingStatus status) const;
  // StateError when the pack has no descriptor for the component.
  const TaxExpenseDescriptor& descriptorFor(std::string_view component) const;

  static TaxRulePack fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
