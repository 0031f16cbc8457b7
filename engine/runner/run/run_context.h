#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/run/snapshot_event_handler.h"
#include "engine/runner/run/withdrawal_lists.h"
#include "engine/runner/settlement/cash_policy_booking.h"
#include "engine/runner/settlement/cash_policy_settlement_effects.h"
#include "engine/runner/settlement/tax_processor_manager.h"
#include "engine/runner/setup/annual_amount_terms.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/setup/retirement_withdrawal_gate.h"
#include "engine/runner/setup/run_accounts.h"
#include "engine/runner/setup/run_annual_amounts.h"
#include "engine/runner/setup/run_assumptions.h"
#include "engine/runner/setup/scheduled_loan_payments.h"
#include "engine/runner/setup/valuation_steps.h"
#include "engine/runner/setup/year_step_product_cache.h"
#include "engine/runner/state/cash_interest_treatments.h"
#include "engine/runner/state/contribution_limit_cache.h"
#include "engine/runner/state/contribution_rooms.h"
#include "engine/runner/state/contributions_by_year.h"
#include "engine/runner/state/flow_bucket_slots.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/preview_accrual_profiles.h"
#include "engine/runner/state/remembered_year.h"
#include "engine/runner/state/run_state.h"
#include "engine/runner/state/settled_tax_years.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_reserve_estimator.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/year_tax_calculators.h"

namespace kestrova::engine {

class RunContext;

// The cash policy's settlement pass, which the year's tax settlement runs on the run's holdings
// or on a preview's copies of them.
using CashPolicySettlementHook = std::function<CashPolicySettlementEffects(
    RunContext& run, RunState& state, const DateTime& time, const CashPolicyBooking& booking)>;

// What the handlers of one run work with besides the holdings: the runner's set-up, read only,
// and the run's own memory: the accounts as the run sees them, its assumptions, its tax years
// and the caches its handlers fill. Made once per run; it belongs to the run's thread.
class OccurrenceWindowMemo;

class RunContext {
 public:
  // `cashPolicySettlement` is needed when the set-up's cash policy requires settlement; the tax
  // years keep their records' texts when `keepsRecordTexts`. The parts of the run take their
  // storage from `scratch`, when given, until the context goes; without one they make their own.
  RunContext(const FinancialPlanRunner& setup, std::vector<AssumptionGeneratorPtr> assumptionGenerators,
             CashPolicySettlementHook cashPolicySettlement = {}, bool keepsRecordTexts = true,
             RunScratch* scratch = nullptr);
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  const FinancialPlanRunner& setup() const { return setup_; }
  // Null when the run keeps no memo of windows.
  OccurrenceWindowMemo* occurrenceWindows() const { return occurrenceWindows_; }

  // Accounts as this run sees them.
  const AccountTables& accounts() const { return accounts_.tables(); }
  const RunEntryAccounts& entryAccounts() const { return accounts_.entryAccounts(); }
  EntityAccountResolver& entityAccountResolver() { return accounts_.resolver(); }
  const AccountOwnership& accountOwnership() const { return accounts_.ownership(); }
  HandleSet& runtimeCash() { return accounts_.runtimeCash(); }
  std::unordered_map<OwnerNumber, std::optional<NumberedAccount>>& overflowAccountByOwner() {
    return accounts_.overflowAccountByOwner();
  }
  std::unordered_map<const InvestmentAccount*, std::optional<ContributionTarget>>& contributionTargetByAccount() {
    return accounts_.contributionTargetByAccount();
  }
  void registerRuntimeHolding(EntityHandle handle, const std::string& entityId, const std::string& accountId) {
    accounts_.registerRuntimeHolding(handle, entityId, accountId);
  }
  // The dividend setting of the account of the holding under `holding`; true without one.
  bool reinvestsDividends(EntityHandle holding) const { return accounts_.reinvestsDividends(holding); }
  // Applies the deaths that take effect on January 1 of `year` to the account owners.
  void applyHouseholdTransition(int64_t year);
  const RetirementWithdrawalGate& retirementGate() const { return retirementGate_; }
  const SnapshotEventHandler& snapshotHandler() const { return snapshotHandler_; }

  RunAssumptions& assumptions() { return assumptions_; }
  // The entity advanced from `from` (or its own or the plan's later start) to `to`, followed by
  // the entities derived on the way; empty when nothing lies between. A stock holding pays its
  // dividends out unless `reinvestsDividends`, its account's setting (reinvestsDividends(handle)).
  std::vector<EntityPtr> runByOneEvent(const EntityPtr& entity, const DateTime& from, const DateTime& to,
                                       bool reinvestsDividends);
  // Whether runByOneEvent would run `entity` through its calculator, rather than hand back nothing
  // or the entity as it is. Reads only its fields: an entry need not be made an entity to ask.
  bool accruesByOneEvent(const Entity& entity, const DateTime& from, const DateTime& to) const;

  // Tax.
  TaxProcessorManager& taxProcessorManager() { return taxProcessorManager_; }
  TaxReserveEstimator& taxReserveEstimator() { return taxReserveEstimator_; }
  SettledTaxYears& settledTaxYears() { return settledTaxYears_; }
  // By year, user and plan kind: what the run contributed to retirement plans.
  ContributionsByYear& retirementContributionsByYear() { return retirementContributionsByYear_; }
  // Annual contribution limits resolved so far.
  ContributionLimitCache& contributionLimitCache() { return contributionLimitCache_; }
  // The years' rooms under those limits that contributions have asked for.
  ContributionRooms& contributionRooms() { return contributionRooms_; }
  // The calculator of one tax year: that of the year's context and household from the set-up's
  // source, or the default calculator unchanged. The year's last calculator is handed out again
  // while the facts of its context are the same, so that its caches carry over. Valid no longer
  // than the set-up.
  TaxCalculatorPtr resolveTaxCalculatorForYear(int64_t year);
  // The traditional 401(k) limit of the member `userId` in `year`, from the year's law as the
  // year's calculator would read it, without making one; none without limits, for someone
  // not in the year's household, or when the law sets none.
  std::optional<double> retirementContributionLimitFor(const std::string& userId, int64_t year);
  // `base` for `year`: the household, filing status, inflation and what earlier years left.
  TaxContext buildYearSpecificTaxContext(const TaxContext& base, int64_t year);

  // The flows' inflation factors by anchor and growth factors by anchor and rate, as this run
  // works them out.
  AnnualAmountFactors annualAmountFactors() {
    return {setup_.plan().startDate, assumptions_, inflationStepScales_, growthStepFactors_};
  }
  // The annual amounts of the plan's own flows and rules: those the set-up prepared for this
  // run's assumptions, and those the run worked out so far.
  RunAnnualAmounts& annualAmounts() { return annualAmounts_; }
  // The year of `instant`, fast for the run's instants of one year in a row.
  int64_t yearOf(const DateTime& instant) { return rememberedYear_.yearOf(instant); }
  // The lean checkpoint valuation's profiles by holding id.
  PreviewAccrualProfiles& previewAccrualProfiles() { return previewAccrualProfiles_; }
  // The accounts of the entries of a run's entities by handle.
  HoldingAccounts& holdingAccounts() { return holdingAccounts_; }
  // Where the run's flow sources last booked into a tax year.
  FlowBucketSlots& flowBucketSlots() { return flowBucketSlots_; }
  // The tax treatment of the interest of each cash entry by handle.
  CashInterestTreatments& cashInterestTreatments() { return cashInterestTreatments_; }
  // The lists the run's withdrawals build.
  WithdrawalLists& withdrawalLists() { return withdrawalLists_; }
  // The valuation steps the run's calculators have worked out.
  ValuationSteps& valuationSteps() { return valuationSteps_; }
  // The scheduled payments of the loans the run has paid.
  ScheduledLoanPayments& scheduledLoanPayments() { return scheduledLoanPayments_; }

 private:
  TaxProcessorManagerParams taxProcessorParams(bool keepsRecordTexts);
  template <typename Part>
  static Part* partOf(RunScratch* scratch, Part RunScratch::*part) {
    return scratch == nullptr ? nullptr : &(scratch->*part);
  }
  // What the run's memory gives the context of `year`.
  TaxYearContextFacts taxYearContextFacts(const TaxContext& base, int64_t year);
  // The same but the contributions, which take allocations to make.
  TaxYearContextFacts taxYearFactsBeforeContributions(int64_t year);
  // What the run contributed in `year` to add to the base's contributions; null for nothing.
  const YearContributions* retirementContributionsAddedIn(int64_t year) const;
  // The inflation facts of `year`: its rate, the rule packs' base year and the factor once known.
  void addTaxInflationFacts(TaxYearContextFacts& facts);

  const FinancialPlanRunner& setup_;
  OccurrenceWindowMemo* occurrenceWindows_;
  // The set-up's calculator, owned by the set-up alone: the copies a run hands out write no
  // reference count that every worker's runs write.
  TaxCalculatorPtr defaultTaxCalculator_;
  // The calculators of this run's tax years; null when every year has the default calculator.
  // Declared before everything that holds a calculator, so that what they share goes back to the
  // set-up only when this run is done with its calculators.
  std::unique_ptr<YearTaxCalculators> yearTaxCalculators_;
  RunAccounts accounts_;
  RetirementWithdrawalGate retirementGate_;
  RunAssumptions assumptions_;
  SettledTaxYears settledTaxYears_;
  // The run's inflation index in the rule packs' current year once settled: a year keeps its
  // first index, and finding it scans every year settled since.
  std::optional<double> packYearInflationIndex_;
  TaxReserveEstimator taxReserveEstimator_;
  ContributionsByYear retirementContributionsByYear_;
  ContributionLimitCache contributionLimitCache_;
  ContributionRooms contributionRooms_;
  // Serves the set-up's amounts only when the run asks the very generators of the set-up's plan.
  RunAnnualAmounts annualAmounts_;
  RememberedYear rememberedYear_;
  YearStepProductCache inflationStepScales_;
  YearStepProductCache growthStepFactors_;
  PreviewAccrualProfiles previewAccrualProfiles_;
  HoldingAccounts holdingAccounts_;
  FlowBucketSlots flowBucketSlots_;
  CashInterestTreatments cashInterestTreatments_;
  WithdrawalLists withdrawalLists_;
  ValuationSteps valuationSteps_;
  ScheduledLoanPayments scheduledLoanPayments_;
  // Kept here for the tax processors' settlements to call, which then hold nothing but the run.
  CashPolicySettlementHook cashPolicySettlement_;
  TaxProcessorManager taxProcessorManager_;
  SnapshotEventHandler snapshotHandler_;
};

}  // namespace kestrova::engine
