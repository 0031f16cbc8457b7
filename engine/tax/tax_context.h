#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/state/tax_filing_status.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/payroll_tax_contribution_type.h"
#include "engine/tax/retirement_contribution_type.h"
#include "engine/tax/tax_inflation.h"
#include "engine/tax/tax_jurisdiction_key.h"
#include "engine/tax/tax_residency.h"

namespace kestrova::engine {

// The income that decides Medicare surcharges, normally earned two years before the tax year.
struct IrmaaLookback {
  TaxFilingStatus filingStatus = TaxFilingStatus::single;
  // Modified adjusted gross income.
  double magi = 0;
  int64_t year = 0;

  bool operator==(const IrmaaLookback&) const = default;
};

// A state's capital losses carried in from earlier years.
struct StateCapitalLossCarryforward {
  double longTerm = 0;
  std::string regionCode;
  double shortTerm = 0;

  bool operator==(const StateCapitalLossCarryforward&) const = default;
};

// User id to plan kind to the amount contributed in the year.
using RetirementContributions = OrderedMap<std::string, OrderedMap<RetirementContributionType, double>>;
// One person's contribution of a kind; 0 when there is none.
inline double contributionOf(const OrderedMap<RetirementContributionType, double>& byType,
                             RetirementContributionType type) {
  const double* amount = byType.find(type);
  return amount ? *amount : 0.0;
}
// User id to payroll tax kind to the amount paid in the year.
using PayrollTaxContributions = OrderedMap<std::string, OrderedMap<PayrollTaxContributionType, double>>;
// State code (trimmed, upper-case) to an amount.
using StateAmounts = OrderedMap<std::string, double>;
using EntityIdSet = OrderedSet<std::string>;

struct TaxContextPatch;

// The tax inputs of a household and, for a year-specific context, of one tax year.
struct TaxContext {
  TaxContext(TaxFilingStatus filingStatus, TaxResidency residency, std::optional<int64_t> taxYear = std::nullopt,
             double taxInflationRate = 0.03);

  // Absent for a household-level context.
  std::optional<int64_t> taxYear;
  TaxResidency residency;
  TaxFilingStatus filingStatus;
  // Dividend incomes taxed as non-qualified, and those that count for the business income
  // deduction.
  EntityIdSet nonQualifiedDividendEntityIds;
  EntityIdSet section199aQualifiedDividendEntityIds;
  RetirementContributions perUserRetirementContributions;
  PayrollTaxContributions perUserPayrollTaxContributions;
  std::optional<UserAccountContext> userAccountContext;
  // Yearly inflation for carrying rule packs forward.
  double taxInflationRate;
  // Cumulative inflation from taxInflationBaseYear to the tax year.
  std::optional<double> taxInflationFactor;
  std::optional<int64_t> taxInflationBaseYear;
  std::optional<IrmaaLookback> irmaaLookback;
  std::optional<CapitalLossCarryforward> capitalLossCarryforward;
  std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforward;

  // Set only through setStateAmounts, which checks and normalizes them.
  const StateAmounts& stateCapitalGainsExclusions() const { return stateCapitalGainsExclusions_; }
  const StateAmounts& stateIncomeAdjustments() const { return stateIncomeAdjustments_; }
  const StateAmounts& stateItemizedDeductions() const { return stateItemizedDeductions_; }
  // Keys are trimmed and upper-cased (a later duplicate wins). ArgumentError "state amount"
  // with "must be finite" for a non-finite adjustment and "must be finite and nonnegative" for
  // a non-finite or negative exclusion or itemized deduction; nothing changes on failure.
  void setStateAmounts(const StateAmounts& capitalGainsExclusions, const StateAmounts& incomeAdjustments,
                       const StateAmounts& itemizedDeductions);

  // The household's filing status and normalized residency, the household itself, no tax year.
  static TaxContext fromUserAccountContext(const UserAccountContext& household);

  // Each field the patch holds replaces this context's; an optional field cannot be cleared
  // this way.
  TaxContext copyWith(const TaxContextPatch& patch) const;
  // A copy whose look-back is `lookback`, which may be none.
  TaxContext withIrmaaLookback(std::optional<IrmaaLookback> lookback) const;
  // A copy whose residency is normalized.
  TaxContext normalized() const;

  // The federal or state jurisdiction of the residency; no locality.
  TaxJurisdictionKey jurisdictionKey() const;
  // The locality's jurisdiction when the locality code parses and names the residency's state.
  std::optional<TaxJurisdictionKey> localJurisdictionKey() const;
  TaxInflation taxInflation() const { return {taxInflationRate, taxInflationFactor, taxInflationBaseYear}; }
  // The inflation that carries a rule pack written for `fromYear` to `toYear`.
  double taxInflationFactorFor(int64_t fromYear, int64_t toYear) const;

 private:
  StateAmounts stateCapitalGainsExclusions_;
  StateAmounts stateIncomeAdjustments_;
  StateAmounts stateItemizedDeductions_;
};

struct TaxContextPatch {
  std::optional<int64_t> taxYear;
  std::optional<TaxResidency> residency;
  std::optional<TaxFilingStatus> filingStatus;
  std::optional<RetirementContributions> perUserRetirementContributions;
  std::optional<double> taxInflationRate;
  std::optional<double> taxInflationFactor;
  std::optional<int64_t> taxInflationBaseYear;
  std::optional<UserAccountContext> userAccountContext;
  std::optional<IrmaaLookback> irmaaLookback;
  std::optional<CapitalLossCarryforward> capitalLossCarryforward;
  std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforward;
};

}  // namespace kestrova::engine
