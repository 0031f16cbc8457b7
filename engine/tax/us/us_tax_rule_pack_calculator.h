#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/entity.h"
#include "engine/tax/retirement_contribution_limit_source.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/tax_derived_facts.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The United States calculator: federal, state and local income tax, payroll taxes and the
// Medicare surcharge of one tax context, from the rule packs of its repository. One calculator
// serves one context on one thread; its caches only grow and are never shared.
class UsTaxRulePackCalculator : public TaxCalculator, public RetirementContributionLimitSource {
public:
  UsTaxRulePackCalculator(TaxContext context, TaxRulePackRepository repository);

  const TaxContext& context() const override { return context_; }
  const TaxRulePackRepository& repository() const { return repository_; }
  const RetirementContributionLimitSource* contributionLimits() const override { return this; }

  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override;
  std::vector<EntityPtr> calculateFromBreakdown(const UsaIncomeBreakdown& breakdown, const DateTime& time) const;
  // The figures without building entities: the settlement loop's fast path.
  UsTaxLiabilityQuote calculateSettlementQuoteFromBreakdown(std::shared_ptr<const UsaIncomeBreakdown> breakdown,
                                                            const DateTime& time) const;

  // How much more ordinary income fits below the top of the federal bracket of `targetRate`.
  FederalOrdinaryBracketRoomPreview previewAdditionalOrdinaryIncomeToBracketTop(
      const std::shared_ptr<const UsaIncomeBreakdown>& breakdown, int64_t year, double targetRate) const;
  std::optional<double> retirementContributionLimitFor(int64_t age, int64_t year) const override;

  // The pack of a jurisdiction and year, carried into the year when it is older.
  std::shared_ptr<const TaxRulePack> rulePackForYear(int64_t year,
                                                     const std::optional<std::string>& regionCode = std::nullopt,
                                                     const std::optional<std::string>& localityCode = std::nullopt) const;

  // ---- Frame and federal income tax (us_tax_rule_pack_calculator.cpp) ----
  UsTaxCalculationResult evaluateFromBreakdown(const UsaIncomeBreakdown& breakdown, bool build,
                                               const DateTime& time) const;
  FederalTaxComputation computeFederalComputation(const UsaIncomeBreakdown& breakdown, const TaxRulePack& pack,
                                                  int64_t year) const;
  TaxEntityCalculation calculateFederal(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                        bool build, const TaxRulePack& pack, const DateTime& time,
                                        int64_t year) const;
  int64_t taxYearFor(const DateTime& time) const;

  // ---- Surtaxes, IRMAA, Social Security inclusion (us_federal_surtaxes.cpp) ----
  SocialSecurityInclusion computeSocialSecurityInclusion(const UsaIncomeBreakdown& breakdown,
                                                         const NetCapitalResult& net, const TaxRulePack& pack,
                                                         double adjustments, double benefits) const;
  std::optional<AlternativeMinimumTaxComputation> computeAlternativeMinimumTax(
      const TaxRulePack& pack, const TaxFilingStatusRule& rule, double agi, double preferentialPool,
      double qbiDeduction, double regularTaxBeforeCredits, double taxableOrdinaryIncome) const;
  // Hands at most one "niit" amount with its details to `addExpense`.
  void emitNetInvestmentIncomeTax(const std::function<void(std::string_view, double, const Json&)>& addExpense,
                                  const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                  const TaxRulePack& pack) const;
  const IrmaaAssessment& assessIrmaa(const TaxRulePack& pack, int64_t year) const;
  const IrmaaCoverage& irmaaCoverage(int64_t year, int64_t eligibilityAge) const;
  FederalDependentCredits computeFederalDependentCredits(const TaxRulePack& pack, double agi) const;
  double federalIncomeLiabilityAfterCredits(const TaxRulePack& pack, const FederalTaxComputation& computation) const;
  double socialSecurityAttributableTax(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                       const TaxRulePack& pack, int64_t year) const;

  // ---- Deductions and retirement adjustments (us_federal_deductions.cpp) ----
  NetCapitalResult netCapitalGainOrLoss(const TaxRulePack& pack, const UsaIncomeBreakdown& breakdown) const;
  double computeRetirementAdjustments(const TaxRulePack& pack, int64_t year, const UsaIncomeBreakdown& breakdown,
                                      const NetCapitalResult& net) const;
  double iraPhaseoutMagi(const TaxRulePack& pack, const UsaIncomeBreakdown& breakdown, const NetCapitalResult& net,
                         double deferral) const;
  bool coveredAtWork(const std::string& userId) const;
  double seniorDeductionFor(const TaxRulePack& pack, int64_t year, double agi) const;

  // ---- Household ages and the standard deduction (us_household_ages.cpp) ----
  double standardDeductionFor(const TaxFilingStatusRule& rule, int64_t year) const;
  const AgeCountsAtLeast& ageCountsAtLeast(int64_t year) const;
  // The member's age at the end of `year` (0 to 150); none without a household member of that id.
  std::optional<int64_t> memberAgeAtYearEnd(const std::string& userId, int64_t year) const;

  // ---- Payroll deferrals and the state payroll-tax deduction (us_payroll_deductions.cpp) ----
  double payrollDeferral(const TaxRulePack& federalPack, int64_t year) const;
  PayrollTaxDeductionComputation computePayrollTaxDeduction(const UsaIncomeBreakdown& breakdown,
                                                            const TaxRulePack& federalPack,
                                                            const PayrollTaxDeductionRule& rule) const;
  DerivedPayrollTaxAmounts derivePayrollTaxAmountsByOwner(const UsaIncomeBreakdown& breakdown,
                                                          const PayrollTaxComponentRule* medicare,
                                                          const PayrollTaxDeductionRule& rule,
                                                          const PayrollTaxComponentRule* socialSecurity) const;

  // ---- State and local income tax (us_state_income_tax.cpp, us_state_pipeline.cpp,
  //      us_state_social_security.cpp, us_local_income_tax.cpp) ----
  TaxEntityCalculation calculateState(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                      const TaxRulePack& federalPack, bool build, const TaxRulePack& statePack,
                                      const DateTime& time, int64_t year) const;
  EntityPtr stateEarlyDistributionExpense(const UsaIncomeBreakdown& breakdown, const TaxRulePack& statePack,
                                          const DateTime& time, int64_t year, double amount) const;
  // The state's ordinary income: federal ordinary income with only the taxable benefits and the
  // state's short-term gain in place of the federal one; at least 0.
  double stateOrdinaryIncomeBase(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                 const StateCapitalResult& capital) const;
  StateCapitalResult resolveStateCapital(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                         const TaxRulePack& statePack) const;
  StateCapitalResult netStateCapitalGainOrLoss(const UsaIncomeBreakdown& breakdown,
                                               const std::optional<StateCapitalLossCarryforward>& carryforward,
                                               const StateCapitalLossRule& rule, double longTerm,
                                               double shortTerm) const;
  std::optional<StateCapitalLossCarryforward> stateCarryforwardFor(const std::optional<std::string>& region) const;
  double stateRetirementAdjustment(const TaxRulePack& statePack, const TaxRulePack& federalPack, int64_t year,
                                   const FederalTaxComputation& computation) const;
  // The breakdown's incomes by type as the facts share them; the same map gives the same pointer.
  std::shared_ptr<const TaxIncomeTypeAmounts> namedIncomeTypeAmounts(const UsaIncomeTypeAmounts& amounts) const;
  // Applies each rule's amount to the running amount (floored at 0) and hands the full amount to
  // `onAmount`; returns the final running amount.
  double applyTaxableAdjustments(const std::vector<TaxAdjustmentRule>& rules, const TaxDerivedFacts& facts,
                                 const std::function<void(double)>& onAmount, bool subtract, double running) const;
  TaxEntityCalculation calculateAdvancedState(const UsaIncomeBreakdown& breakdown,
                                              const FederalTaxComputation& computation,
                                              const TaxRulePack& federalPack, bool build,
                                              const TaxRulePack& statePack, const DateTime& time,
                                              const TaxFilingStatusRule& rule, int64_t year) const;
  // The starting income of a state pipeline.
  double resolveStartingBase(const UsaIncomeBreakdown& breakdown, const StateCapitalResult& capital,
                             const FederalTaxComputation& computation, TaxBaseSource source) const;
  // The state's payroll-tax deduction as a named value; the shared empty one when the state
  // grants none. The last one is kept while the packs and the wage figures stay the same.
  std::shared_ptr<const StateSpecificAdjustments> buildStateSpecificAdjustments(const UsaIncomeBreakdown& breakdown,
                                                                                const TaxRulePack& federalPack,
                                                                                const TaxRulePack& statePack) const;
  // The facts that the state and the local pipelines fill alike; `netLongTermGain` gives
  // "net_capital_gain" and `startingIncome` the starting and the running taxable income.
  TaxDerivedFacts pipelineDerivedFacts(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                       const TaxRulePack& pack, int64_t year, double netLongTermGain,
                                       double startingIncome) const;
  // Takes each credit, capped at what is left, off `tax`; returns the sum taken off.
  double applyTaxCredits(const std::vector<TaxAdjustmentRule>& credits, const TaxDerivedFacts& facts,
                         double& tax) const;
  TaxEntityCalculation calculateWashington(const UsaIncomeBreakdown& breakdown,
                                           const FederalTaxComputation& computation, bool build,
                                           const TaxRulePack& statePack, const DateTime& time,
                                           int64_t year) const;
  StateSocialSecurityAdjustment computeStateSocialSecurityAdjustment(const UsaIncomeBreakdown& breakdown,
                                                                     const FederalTaxComputation& computation,
                                                                     const TaxRulePack& federalPack,
                                                                     const TaxRulePack& statePack,
                                                                     int64_t year) const;
  // Each owner's share of the taxable benefits, in proportion to the owner's benefits.
  UsaAmountsById taxableSocialSecurityByOwner(const UsaIncomeBreakdown& breakdown, double taxable) const;
  bool isLocalJurisdictionSupported(const TaxJurisdictionKey& key) const;
  TaxEntityCalculation calculateLocal(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                      const TaxRulePack& federalPack, bool build, const TaxRulePack& localPack,
                                      const DateTime& time, const TaxEntityCalculation& state, int64_t year) const;

private:
  TaxContext context_;
  TaxRulePackRepository repository_;

  using PackKey = std::tuple<std::optional<std::string>, std::optional<std::string>, int64_t>;
  mutable std::map<PackKey, std::shared_ptr<const TaxRulePack>> packs_;
  mutable std::map<int64_t, IrmaaAssessment> irmaaAssessments_;
  mutable std::map<std::pair<int64_t, int64_t>, IrmaaCoverage> irmaaCoverage_;
  mutable std::map<int64_t, std::optional<SeniorDeductionParams>> seniorDeductionParams_;
  mutable std::optional<bool> anyTraditionalIraContribution_;
  mutable std::map<int64_t, AgeCountsAtLeast> ageCounts_;
  mutable std::map<int64_t, double> payrollDeferrals_;
  mutable std::optional<bool> localJurisdictionSupported_;
  // State and local steps keep their own caches below this line.
  mutable std::shared_ptr<const TaxIncomeTypeAmounts> lastNamedIncomeTypeAmounts_;
  // The year's age counts in the form the facts share.
  mutable std::map<int64_t, std::shared_ptr<const TaxAgeCounts>> factAgeCounts_;
  // The packs and wage figures the last state-specific adjustments were built from; the maps
  // are compared by identity, and the breakdown that owns them is kept so no other map can take
  // their place.
  struct StateSpecificAdjustmentsKey {
    const TaxRulePack* statePack = nullptr;
    const TaxRulePack* federalPack = nullptr;
    double earnedIncomeForSocialSecurity = 0;
    double earnedIncomeForMedicare = 0;
    std::array<const void*, 4> wageMaps{};
    bool operator==(const StateSpecificAdjustmentsKey&) const = default;
  };
  mutable std::optional<StateSpecificAdjustmentsKey> stateSpecificAdjustmentsKey_;
  mutable UsaIncomeBreakdownPtr stateSpecificAdjustmentsBreakdown_;
  mutable std::shared_ptr<const StateSpecificAdjustments> stateSpecificAdjustments_;
};

}  // namespace kestrova::engine
