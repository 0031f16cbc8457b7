/*
 * Computes the salary deferred into traditional 401(k)s and a state's deduction of payroll taxes.
 * For the deduction, the wages of each owner are first turned into the Social Security and
 * Medicare tax an employer would have withheld, at the federal pack's rates. Explicit figures from
 * the context then take the place of a member's derived amount, and each person's amount is capped
 * before it is added. Wages that no owner accounts for go to the household's primary user, and the
 * result carries a flag when that happened.
 */
#include "engine/tax/us/us_payroll_deductions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/tax/us/us_household_ages.h"

namespace kestrova::engine {
namespace {

// Income keys under which wages without an owner are charged to the primary user.
constexpr const char* kUnresolvedSocialSecurityKey = "__unresolved_ss__";
// A source key of its own keeps the unowned wages apart from the user's real jobs, so they are
// tested against the additional Medicare threshold as a separate income.
constexpr const char* kUnresolvedMedicareKey = "__unresolved_medicare__";

// The pointer leads into the rule pack, which has to outlive it. Null stands for a missing rule.
const PayrollTaxComponentRule* componentOrNull(const std::optional<PayrollTaxComponentRule>& component) {
  return component ? &*component : nullptr;
}

bool deducts(const PayrollTaxDeductionRule& rule, PayrollTaxContributionType type) {
  return std::find(rule.components.begin(), rule.components.end(), type) != rule.components.end();
}

// The explicit payroll tax of one member, over the components the rule deducts.
double sumSelectedPayrollTaxContributions(const OrderedMap<PayrollTaxContributionType, double>& contributions,
                                          const PayrollTaxDeductionRule& rule) {
  // The loop follows the rule's list, so figures for other components are ignored and a listed one
  // without a figure adds 0. With 1,000 of Social Security and 300 of Medicare, a rule for
  // Medicare alone gives 300.
  double sum = 0;
  for (const PayrollTaxContributionType type : rule.components) {
    const double* amount = contributions.find(type);
    sum += amount ? *amount : 0.0;
  }
  return sum;
}

// The additional Medicare threshold an employer withholds at, whatever the filing status:
// single's, else the smallest of any status.
std::optional<double> medicareWithholdingThreshold(const PayrollTaxComponentRule& medicare) {
  // With 200,000 for single and 250,000 for joint filers this returns 200,000 even for a joint
  // return. With no thresholds at all the result is empty, and no additional tax is derived.
  if (const double* single = medicare.thresholdsByStatus.find(TaxFilingStatus::single)) return *single;
  std::optional<double> smallest;
  for (const auto& [status, threshold] : medicare.thresholdsByStatus) {
    if (!smallest || threshold < *smallest) smallest = threshold;
  }
  return smallest;
}

// The wages by owner and source with those the owner totals miss charged to the primary user
// under `key`: the breakdown's own map when none are missed, else a copy made in `charged`.
const UsaAmountsByOwnerAndSource& withUnattributedWages(const UsaAmountsByOwnerAndSource& wagesByOwner,
                                                        double totalWages, const UsaAmountsById& wagesByOwnerTotal,
                                                        const std::optional<UserProfile>& primaryUser, const char* key,
                                                        std::optional<UsaAmountsByOwnerAndSource>& charged) {
  double attributed = 0;
  for (const auto& [owner, wages] : wagesByOwnerTotal) attributed += wages;
  const double unattributed = totalWages - attributed;
  // Written as a negation so that NaN is turned away too, along with owner totals that reach or
  // exceed the whole. Without a primary user the unowned wages stay out of the deduction.
  if (!(unattributed > 0) || !primaryUser) return wagesByOwner;
  // The breakdown is shared and must not change, so the charge goes into a copy. With total wages
  // of 15,000 and 10,000 attributed, the primary user gets 5,000, in a new entry if they had none.
  // The returned reference then points into `charged`, which the caller must keep alive.
  charged = wagesByOwner;
  (*charged)[primaryUser->id][key] += unattributed;
  return *charged;
}

// Payroll tax each owner's wages would have had withheld.
DerivedPayrollTaxAmounts derivePayrollTaxAmountsByOwner(const std::optional<UserAccountContext>& household,
                                                        const UsaIncomeBreakdown& breakdown,
                                                        const PayrollTaxComponentRule* medicare,
                                                        const PayrollTaxDeductionRule& rule,
                                                        const PayrollTaxComponentRule* socialSecurity) {
  const std::optional<UserProfile> primaryUser = household ? household->primaryUser() : std::nullopt;
  // Wages without an owner are charged to the primary user, the conservative choice.
  std::optional<UsaAmountsByOwnerAndSource> chargedSocialSecurityWages;
  // Each tax has its own copy, since wages can lack an owner for one and not for the other. Both
  // are declared ahead of the references below, which may point into them.
  std::optional<UsaAmountsByOwnerAndSource> chargedMedicareWages;
  const UsaAmountsByOwnerAndSource& socialSecurityWages =
      withUnattributedWages(breakdown.earnedIncomeForSocialSecurityByOwnerAndSource(),
                            breakdown.earnedIncomeForSocialSecurity(), breakdown.earnedIncomeForSocialSecurityByOwner(),
                            primaryUser, kUnresolvedSocialSecurityKey, chargedSocialSecurityWages);
  const UsaAmountsByOwnerAndSource& medicareWages = withUnattributedWages(
      breakdown.earnedIncomeForMedicareByOwnerAndSource(), breakdown.earnedIncomeForMedicare(),
      breakdown.earnedIncomeForMedicareByOwner(), primaryUser, kUnresolvedMedicareKey, chargedMedicareWages);
  DerivedPayrollTaxAmounts result;
  // A copy exists only where wages were charged to the primary user. The flag looks at both taxes,
  // before the rule's components are considered.
  result.conservativeOwnerFallback = chargedSocialSecurityWages.has_value() || chargedMedicareWages.has_value();

  // Null now covers both a tax the federal pack has no rule for and one the state does not deduct,
  // so the helpers below need a single test.
  const PayrollTaxComponentRule* deductedSocialSecurity =
      socialSecurity && deducts(rule, PayrollTaxContributionType::socialSecurity) ? socialSecurity : nullptr;
  const PayrollTaxComponentRule* deductedMedicare =
      medicare && deducts(rule, PayrollTaxContributionType::medicare) ? medicare : nullptr;
  const std::optional<double> medicareThreshold =
      deductedMedicare ? medicareWithholdingThreshold(*deductedMedicare) : std::nullopt;

  // The wage base caps a person's wages over all their jobs (the excess withheld comes back on
  // the return); the additional Medicare threshold applies to each income, as an employer withholds.
  const auto socialSecurityPart = [&](const UsaAmountsById* wagesBySource) {
    if (!deductedSocialSecurity || !wagesBySource) return 0.0;
    double wages = 0;
    // The sum comes before the cap: two jobs of 60,000 make 120,000, which a wage base of 100,000
    // cuts to 100,000. Capping each job would let all 120,000 through.
    for (const auto& [source, amount] : *wagesBySource) wages += amount;
    if (deductedSocialSecurity->wageBase) wages = std::min(wages, *deductedSocialSecurity->wageBase);
    return wages * deductedSocialSecurity->rate;
  };
  const auto medicarePart = [&](const UsaAmountsById* wagesBySource) {
    double part = 0;
    if (!deductedMedicare || !wagesBySource) return part;
    for (const auto& [source, wages] : *wagesBySource) {
      part += wages * deductedMedicare->rate;
      // At a threshold of 200,000, one income of 250,000 pays the additional rate on 50,000, while
      // two incomes of 150,000 pay none.
      if (medicareThreshold && deductedMedicare->additionalRate && wages > *medicareThreshold) {
        part += (wages - *medicareThreshold) * *deductedMedicare->additionalRate;
      }
    }
    return part;
  };
  // Looks the owner up in both maps, so one call gives the whole amount. An owner absent from one
  // map gets null there and a part of 0.
  const auto addOwner = [&](const std::string& owner) {
    result.amountsByOwner.insertOrAssign(
        owner, socialSecurityPart(socialSecurityWages.find(owner)) + medicarePart(medicareWages.find(owner)));
  };
  for (const auto& [owner, wages] : socialSecurityWages) addOwner(owner);
  // Picks up owners with Medicare wages only, such as a primary user charged with unowned wages of
  // that tax alone.
  for (const auto& [owner, wages] : medicareWages) {
    if (!result.amountsByOwner.contains(owner)) addOwner(owner);
  }
  return result;
}

}  // namespace

double payrollDeferral(const TaxContext& context, const TaxRulePack& federalPack, int64_t year) {
  const auto& contributions = context.perUserRetirementContributions;
  if (contributions.empty()) return 0.0;
  double deferral = 0;
  // A pack without a traditional 401(k) limit yields 0, even where contributions exist.
  if (federalPack.retirement && federalPack.retirement->traditional401k()) {
    const RetirementContributionLimit& limit = *federalPack.retirement->traditional401k();
    for (const auto& [userId, byType] : contributions) {
      // A negative contribution counts as 0, so it cannot reduce another member's deferral. The
      // limit then applies to each member and not to the sum: at 23,000 each, contributions of
      // 30,000 and 10,000 defer 33,000.
      const double amount = std::max(0.0, contributionOf(byType, RetirementContributionType::traditional401k));
      deferral += std::min(amount, limit.limitForAge(memberAgeAtYearEnd(context.userAccountContext, userId, year)));
    }
  }
  return deferral;
}

PayrollTaxDeductionComputation computePayrollTaxDeduction(const TaxContext& context,
                                                          const UsaIncomeBreakdown& breakdown,
                                                          const TaxRulePack& federalPack,
                                                          const PayrollTaxDeductionRule& rule) {
  const PayrollTaxContributions& explicitAmounts = context.perUserPayrollTaxContributions;
  // Rates and thresholds are read from the `unindexed` pack, which has to be set. If it has no
  // payroll rules, both pointers are null and each derived amount is 0.
  const PayrollTaxComponentRule* medicare =
      federalPack.unindexed->payroll ? componentOrNull(federalPack.unindexed->payroll->medicare) : nullptr;
  const PayrollTaxComponentRule* socialSecurity =
      federalPack.unindexed->payroll ? componentOrNull(federalPack.unindexed->payroll->socialSecurity) : nullptr;
  const DerivedPayrollTaxAmounts derived =
      derivePayrollTaxAmountsByOwner(context.userAccountContext, breakdown, medicare, rule, socialSecurity);

  // Explicit figures replace a member's derived amount entirely.
  double applied = 0;
  for (const auto& [owner, derivedAmount] : derived.amountsByOwner) {
    // Having an entry is what counts, not its amount: a member with explicit Social Security only
    // gets 0 under a rule for Medicare, and the derived figure is not used.
    const auto* contributions = explicitAmounts.find(owner);
    const double amount = contributions ? sumSelectedPayrollTaxContributions(*contributions, rule) : derivedAmount;
    // The cap applies to one person's sum over all components. Under a cap of 700, two members
    // with 620 each count 1,240.
    applied += std::min(amount, rule.capPerPerson);
  }
  for (const auto& [owner, contributions] : explicitAmounts) {
    // Owners with derived amounts were handled above. This loop adds members who have explicit
    // figures but no wages, and the check keeps the others from counting twice.
    if (derived.amountsByOwner.contains(owner)) continue;
    applied += std::min(sumSelectedPayrollTaxContributions(contributions, rule), rule.capPerPerson);
  }

  std::string source;
  // The label depends on which maps have entries, not on which figures were used: an owner with
  // wages makes it mixed even if explicit figures replaced their amount.
  if (explicitAmounts.empty()) {
    source = "derived_from_owner_attributed_income";
  } else if (!derived.amountsByOwner.empty()) {
    source = "mixed_explicit_and_derived_payroll_tax_contributions";
  } else {
    source = "explicit_per_user_payroll_tax_contributions";
  }
  return {
      .applied = applied, .source = std::move(source), .conservativeOwnerFallback = derived.conservativeOwnerFallback};
}

}  // namespace kestrova::engine
