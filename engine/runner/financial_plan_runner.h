#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/plan/cash_policy_implementation.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/runner/account_ownership.h"
#include "engine/runner/account_tables.h"
#include "engine/runner/annual_contribution_limit.h"
#include "engine/runner/auto_investment_target.h"
#include "engine/runner/calculator_registry.h"
#include "engine/runner/household_lifecycle.h"
#include "engine/runner/inflation_step_scale_cache.h"
#include "engine/runner/preview_accrual_profiles.h"
#include "engine/runner/retirement_withdrawal_gate.h"
#include "engine/runner/snapshot_event_handler.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/retirement_contribution_type.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"
#include "engine/runner/tax_processor_manager.h"
#include "engine/tax/tax_reserve_estimator.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

class PlanExecution;

struct FinancialPlanRunnerOptions {
  // Remembers assumption values per date and span within a run.
  bool enableAssumptionCache = false;
  // Times each kind of work into the run's statistics.
  bool enableExecutionDiagnostics = false;
};

// Which of a run's outputs an execution keeps.
struct PlanExecutionOutputs {
  // A detailed projection snapshot per year.
  bool emitSnapshots = false;
  // A period summary per year.
  bool emitSummaries = false;
  // The year-end financial snapshot, also without detailed snapshots.
  bool emitFinancialSnapshots = false;
  // A net-worth point per completed year.
  bool emitYearlyNetWorth = false;
};

// The projection engine of one plan, state and household. Built once, it holds the runtime
// plan, the account tables, the tax machinery and the assumption caches; each execution it
// creates is one run. A runner and its executions belong to the thread that built them.
class FinancialPlanRunner {
public:
  // Throws the precision's ArgumentError, the cash policy's and Social Security's validation
  // errors, and StateError for a withdrawal policy that names unknown accounts.
  FinancialPlanRunner(const FinancialPlan& plan, CurrentFinancialState currentFinancialState,
                      PlanExecutionPrecision precision, const std::optional<std::string>& taxRulePackBaseDirectory,
                      std::optional<UserAccountContext> userContext, FinancialPlanRunnerOptions options = {});
  ~FinancialPlanRunner();
  FinancialPlanRunner(const FinancialPlanRunner&) = delete;
  FinancialPlanRunner& operator=(const FinancialPlanRunner&) = delete;

  // Empties the assumption caches and starts a run.
  std::unique_ptr<PlanExecution> createExecution(const PlanExecutionOutputs& outputs);

  const FinancialPlan& plan() const { return plan_; }
  const CurrentFinancialState& currentFinancialState() const { return currentFinancialState_; }
  const FinancialSnapshot& startSnapshot() const { return startSnapshot_; }
  const std::optional<UserAccountContext>& userContext() const { return userContext_; }
  const PlanExecutionPrecision& precision() const { return precision_; }
  bool enableExecutionDiagnostics() const { return options_.enableExecutionDiagnostics; }
  bool usesIntervalPrecision() const;
  // The frequency at which a flow of `frequency` is scheduled: in interval precision, the
  // bucket of the larger of its months and the interval.
  Frequency scheduledFrequencyFor(Frequency frequency) const;

  // The entity advanced from `from` (or its own or the plan's later start) to `to`, followed
  // by the entities derived on the way; empty when nothing lies between.
  std::vector<EntityPtr> runByOneEvent(const EntityPtr& entity, const DateTime& from, const DateTime& to);
  std::vector<FinancialAssumption> generateAssumptions(const DateTime& date, const TimeSpan& timeSpan);
  std::optional<FinancialAssumption> generateAssumptionByType(AssumptionKind type, const DateTime& date,
                                                              const TimeSpan& timeSpan);
  // The plan's inflation value for a span ending at `time`; none without an inflation generator.
  std::optional<FinancialAssumption> inflationAssumptionForSpan(const DateTime& time, const TimeSpan& span);
  std::optional<double> inflationRateForSpan(const DateTime& time, const TimeSpan& span);
  // Where a flow or holding without a last valuation starts accruing at `time`.
  DateTime initialPeriodStart(const Entity& entity, const DateTime& time, Frequency scheduledFrequency) const;
  // The dividend setting of the investment account holding `entityId`; true without one.
  bool reinvestDividendsForEntity(const std::string& entityId) const;

  // Account tables and ownership.
  const AccountTables& accounts() const { return accounts_; }
  EntityAccountResolver& entityAccountResolver() { return *entityAccountResolver_; }
  // Enters a holding the run made inside `accountId` in every table that resolves accounts.
  void registerRuntimeHolding(const std::string& entityId, const std::string& accountId);
  const AccountOwnership& accountOwnership() const { return accountOwnership_; }
  // Cash entities made during a run, such as the income cash pool, in the order they appeared.
  OrderedSet<std::string>& runtimeCashEntityIds() { return runtimeCashEntityIds_; }
  const std::vector<InvestmentAccountPtr>& rmdEligibleInvestmentAccounts() const {
    return rmdEligibleInvestmentAccounts_;
  }
  const HouseholdLifecycle& householdLifecycle() const { return *householdLifecycle_; }
  const RetirementWithdrawalGate& retirementGate() const { return *retirementGate_; }
  const IncomeDepositPolicy& incomePolicy() const { return *plan_.incomePolicy; }
  const ExpenseWithdrawalPolicy& withdrawalPolicy() const { return *plan_.taxPolicy; }
  const CalculatorRegistry& calculators() const { return calculators_; }
  const SnapshotEventHandler& snapshotHandler() const { return *snapshotHandler_; }

  // The cash band does anything at all / needs its own settlement pass.
  bool cashPolicyActive() const { return cashPolicyActive_; }
  bool cashPolicyRequiresSettlement() const { return cashPolicyRequiresSettlement_; }

  // Tax machinery.
  TaxProcessorManager& taxProcessorManager() { return *taxProcessorManager_; }
  TaxReserveEstimator& taxReserveEstimator() { return taxReserveEstimator_; }
  // By year, user and plan kind: what the run contributed to retirement plans.
  std::map<int64_t, RetirementContributions>& retirementContributionsByYear() {
    return retirementContributionsByYear_;
  }
  // The calculator of one tax year: the rule-pack calculator on that year's context, or the
  // default calculator unchanged.
  TaxCalculatorPtr resolveTaxCalculatorForYear(int64_t year);
  TaxContext buildYearSpecificTaxContext(const TaxContext& base, int64_t year);
  TaxFilingStatus filingStatusForYear(int64_t year) const;

  // The run's memory of settled years, read by later years' contexts.
  void recordTaxInflationIndex(int64_t year, double index);
  void recordFederalMagi(int64_t year, std::optional<double> magi, TaxFilingStatus filingStatus);
  void recordCapitalLossCarryforward(int64_t year, double shortTerm, double longTerm);
  void recordStateCapitalLossCarryforward(int64_t year, const std::optional<std::string>& regionCode,
                                          double shortTerm, double longTerm);
  void recordSettledTaxReserveRate(double taxableBasis, double settledTax);
  std::optional<IrmaaLookback> irmaaLookbackMagi(int64_t year) const;
  std::optional<CapitalLossCarryforward> capitalLossCarryforwardFor(int64_t year) const;
  std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforwardFor(int64_t year) const;

  // Applies the deaths that take effect on January 1 of `year` to the account owners.
  void applyHouseholdTransition(int64_t year);

  // (helper request)
  bool enableAssumptionCache() const { return options_.enableAssumptionCache; }
  // The flows' inflation factors; never emptied, also not by a new execution.
  InflationStepScaleCache& inflationStepScaleCache() { return inflationStepScaleCache_; }
  // The lean checkpoint valuation's profiles by holding id: empty at construction, never cleared.
  PreviewAccrualProfiles& previewAccrualProfiles() { return previewAccrualProfiles_; }

  // (helper request)
  // Each investment account's purchase split, fixed from the start snapshot.
  const AutoInvestmentTargets& autoInvestmentTargets() const { return autoInvestmentTargets_; }
  // Annual contribution limits resolved so far.
  ContributionLimitCache& contributionLimitCache() { return contributionLimitCache_; }
  // By owner: the taxable account that takes what a contribution limit turns away, or none.
  // Emptied at every household transition, when owners can change.
  std::unordered_map<std::string, std::optional<std::string>>& overflowAccountByOwner() {
    return overflowAccountByOwner_;
  }
  // The behaviour of the plan's cash policy.
  const CashPolicyImplementation& cashPolicyImplementation() const { return *cashPolicyImplementation_; }

private:
  // (helper request)
  InflationStepScaleCache inflationStepScaleCache_;
  PreviewAccrualProfiles previewAccrualProfiles_;
  // (helper request)
  AutoInvestmentTargets autoInvestmentTargets_;
  ContributionLimitCache contributionLimitCache_;
  std::unordered_map<std::string, std::optional<std::string>> overflowAccountByOwner_;
  std::shared_ptr<const CashPolicyImplementation> cashPolicyImplementation_;
  struct AssumptionCacheKey {
    int64_t dateMicros;
    TimeUnit unit;
    int64_t scaledUnits;
    bool operator==(const AssumptionCacheKey&) const = default;
  };
  struct TypedAssumptionCacheKey {
    AssumptionKind type;
    AssumptionCacheKey key;
    bool operator==(const TypedAssumptionCacheKey&) const = default;
  };
  struct AssumptionCacheKeyHash {
    size_t operator()(const AssumptionCacheKey& key) const;
    size_t operator()(const TypedAssumptionCacheKey& key) const;
  };
  struct FederalMagi {
    TaxFilingStatus filingStatus;
    double magi;
  };

  // single for a one-member household whose status would be married filing jointly.
  static TaxFilingStatus filingStatusForContext(const std::optional<UserAccountContext>& household,
                                                TaxFilingStatus status);
  static FinancialPlan resolveRuntimePlan(const FinancialPlan& plan, const CurrentFinancialState& state,
                                          const std::optional<UserAccountContext>& userContext);
  TaxCalculatorPtr resolveTaxCalculator() const;
  void validateWithdrawalPolicy(const ExpenseWithdrawalPolicy& policy) const;
  static AssumptionCacheKey cacheKeyOf(const DateTime& date, const TimeSpan& timeSpan);

  FinancialPlanRunnerOptions options_;
  CurrentFinancialState currentFinancialState_;
  std::optional<UserAccountContext> userContext_;
  PlanExecutionPrecision precision_;
  FinancialPlan plan_;
  FinancialSnapshot startSnapshot_;
  bool cashPolicyActive_ = false;
  bool cashPolicyRequiresSettlement_ = false;
  std::unique_ptr<HouseholdLifecycle> householdLifecycle_;
  std::map<int64_t, FederalMagi> federalMagiByYear_;
  std::map<int64_t, CapitalLossCarryforward> capitalLossCarryforwardByYear_;
  std::map<int64_t, StateCapitalLossCarryforward> stateCapitalLossCarryforwardByYear_;
  std::map<int64_t, double> taxInflationIndexByYear_;
  std::map<int64_t, RetirementContributions> retirementContributionsByYear_;
  TaxReserveEstimator taxReserveEstimator_;
  // Only with a folder: the engine knows no rule-pack folder of its own.
  std::optional<TaxRulePackRepository> taxRulePackRepository_;
  AccountTables accounts_;
  AccountOwnership accountOwnership_;
  OrderedSet<std::string> runtimeCashEntityIds_;
  std::vector<InvestmentAccountPtr> rmdEligibleInvestmentAccounts_;
  std::unique_ptr<RetirementWithdrawalGate> retirementGate_;
  std::unique_ptr<TaxProcessorManager> taxProcessorManager_;
  std::unique_ptr<EntityAccountResolver> entityAccountResolver_;
  std::unique_ptr<SnapshotEventHandler> snapshotHandler_;
  OrderedMap<AssumptionKind, AssumptionGeneratorPtr> assumptionGeneratorByType_;
  CalculatorRegistry calculators_;
  std::unordered_map<AssumptionCacheKey, std::vector<FinancialAssumption>, AssumptionCacheKeyHash>
      assumptionListCache_;
  std::unordered_map<TypedAssumptionCacheKey, std::optional<FinancialAssumption>, AssumptionCacheKeyHash>
      typedAssumptionCache_;
};

}  // namespace kestrova::engine
