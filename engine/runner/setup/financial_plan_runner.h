#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/cash_policy_implementation.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/auto_investment_route.h"
#include "engine/runner/setup/auto_investment_target.h"
#include "engine/runner/setup/calculator_registry.h"
#include "engine/runner/setup/dividend_reinvestment.h"
#include "engine/runner/setup/flow_annual_amounts.h"
#include "engine/runner/setup/holding_yield_ids.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/runner/setup/numbered_cash_policy.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/setup/roth_conversion_route.h"
#include "engine/runner/setup/set_up_incomes.h"
#include "engine/runner/setup/year_distribution_rule.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/entry_accounts.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/runner/state/snapshot_entity_handles.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/rules/required_minimum_distribution_rule.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/year_tax_calculators.h"

namespace kestrova::engine {

class CompactEventSchedule;
class PlanExecution;
struct RunScratch;

struct FinancialPlanRunnerOptions {
  // Taxes every year of the runs instead of the calculator the household's country gives.
  TaxCalculatorPtr presetTaxCalculator;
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

// The set-up of one plan, state and household: the runtime plan, the account tables and owners
// as the run starts, the policies, the calculators and the household's future. Built once and
// read only from then on; every run it creates keeps its own memory (RunContext, RunState), so
// one set-up serves any number of runs in turn, each as if it were the first.
class FinancialPlanRunner {
 public:
  // Without a folder the rule packs come from the default folder. Throws the precision's
  // ArgumentError, the cash policy's and Social Security's validation errors, the tax plug-ins'
  // errors for a household whose jurisdiction has no packs, and StateError for a withdrawal
  // policy that names unknown accounts.
  FinancialPlanRunner(const FinancialPlan& plan, CurrentFinancialState currentFinancialState,
                      PlanExecutionPrecision precision, const std::optional<std::string>& taxRulePackBaseDirectory,
                      std::optional<UserAccountContext> userContext, FinancialPlanRunnerOptions options = {});
  FinancialPlanRunner(const FinancialPlanRunner&) = delete;
  FinancialPlanRunner& operator=(const FinancialPlanRunner&) = delete;

  // Starts a run. A simulation run brings its own assumption generators (fresh ones, since a
  // generator remembers what it drew); the others ask the runtime plan's. The run borrows the
  // storage of `scratch` until it goes, so that runs made one after another on it reuse what the
  // earlier ones grew; without one the run has a fresh scratch of its own.
  std::unique_ptr<PlanExecution> createExecution(
      const PlanExecutionOutputs& outputs,
      std::optional<std::vector<AssumptionGeneratorPtr>> assumptionGenerators = std::nullopt,
      RunScratch* scratch = nullptr) const;
  // The events of every run of this set-up, whatever it keeps, in their batches and groups:
  // drained by the first run that asks, then only read.
  const std::shared_ptr<const CompactEventSchedule>& eventSchedule() const;

  const FinancialPlan& plan() const { return plan_; }
  const CurrentFinancialState& currentFinancialState() const { return currentFinancialState_; }
  // A run that starts before today first replays the days before today on today's balances, and
  // the balance reset on today's date puts them back: money found short in that replay stops
  // nothing.
  bool isReplayedPast(const DateTime& time) const { return time.isBefore(currentFinancialState_.currentDate); }
  const FinancialSnapshot& startSnapshot() const { return startSnapshot_; }
  const std::optional<UserAccountContext>& userContext() const { return userContext_; }
  const PlanExecutionPrecision& precision() const { return precision_; }
  bool enableAssumptionCache() const { return options_.enableAssumptionCache; }
  bool enableExecutionDiagnostics() const { return options_.enableExecutionDiagnostics; }
  bool usesIntervalPrecision() const;
  // The frequency at which a flow of `frequency` is scheduled: in interval precision, the
  // bucket of the larger of its months and the interval.
  Frequency scheduledFrequencyFor(Frequency frequency) const;
  // Where a flow or holding without a last valuation starts accruing at `time`.
  DateTime initialPeriodStart(const Entity& entity, const DateTime& time, Frequency scheduledFrequency) const;

  // The start snapshot's account tables, and the owners once the deaths before the plan's start
  // year have taken effect; a run copies both and changes its copies.
  const AccountTables& accounts() const { return accounts_; }
  const AccountOwnership& accountOwnership() const { return accountOwnership_; }
  // The number of each owner the household and the start snapshot's accounts name.
  const OwnerNumbering& owners() const { return owners_; }
  const std::vector<InvestmentAccountPtr>& rmdEligibleInvestmentAccounts() const {
    return rmdEligibleInvestmentAccounts_;
  }
  // Each investment account's purchase split, fixed from the start snapshot.
  const AutoInvestmentTargets& autoInvestmentTargets() const { return autoInvestmentTargets_; }
  // The same for the account at `place` among the keys of accounts().accountTypeById; null for an
  // account without holdings and for HoldingAccounts::notInTable.
  const std::vector<AutoInvestmentTarget>* autoInvestmentTargetsAt(size_t place) const {
    return place < autoInvestmentTargetsByPlace_.size() ? autoInvestmentTargetsByPlace_[place] : nullptr;
  }
  // The route of one of the plan's automatic investments; null for a rule the plan does not hold.
  const AutoInvestmentRoute* autoInvestmentRouteFor(const AutoInvestment& rule) const;
  // The route of one of the plan's Roth conversion strategies; null for a strategy the plan does
  // not hold.
  const RothConversionRoute* rothConversionRouteFor(const RothConversionStrategy& strategy) const;
  const HouseholdLifecycle& householdLifecycle() const { return *householdLifecycle_; }
  // What each of the plan's incomes pays and reports, by its number in entityHandles().
  const SetUpIncomes& setUpIncomes() const { return setUpIncomes_; }
  const IncomeDepositPolicy& incomePolicy() const { return *plan_.incomePolicy; }
  const ExpenseWithdrawalPolicy& withdrawalPolicy() const { return *plan_.taxPolicy; }
  // The policies' rule for each income and expense type, resolved once for every run.
  const DepositRule& depositRuleFor(IncomeType type) const { return depositRules_[static_cast<size_t>(type)]; }
  // The numbers of the preferred cash ids of depositRuleFor(type), in the rule's order.
  const std::vector<SetUpHandle>& preferredCashHandlesFor(IncomeType type) const {
    return preferredCashHandles_[static_cast<size_t>(type)];
  }
  // The ids of the withdrawal policy's rules, numbered over accounts() and entityHandles().
  const NumberedWithdrawalPolicy& numberedWithdrawalPolicy() const { return *numberedWithdrawalPolicy_; }
  const WithdrawalRule& withdrawalRuleFor(ExpenseType type) const {
    return withdrawalRules_[static_cast<size_t>(type)];
  }
  // The numbered ids of `rule`, one of withdrawalRuleFor's or the plan's minimum-distribution rule;
  // null for a rule the set-up does not hold.
  const NumberedWithdrawalRule* numberedWithdrawalRuleFor(const WithdrawalRule& rule) const;
  const CalculatorRegistry& calculators() const { return calculators_; }
  // The numbers of every id a run of the set-up meets: the snapshots' entities, in the order a run
  // enters them, the plan's flows, then the entities a run makes. Every run reads these and
  // numbers nothing of its own.
  const std::shared_ptr<const EntityHandles>& entityHandles() const { return entityHandles_; }
  // Whether each holding of entityHandles() reinvests its dividends, as accounts() hold it.
  const DividendReinvestment& dividendReinvestment() const { return dividendReinvestment_; }
  // What the ids of the yields of each holding of entityHandles() tell of their tax.
  const HoldingYieldIds& holdingYieldIds() const { return holdingYieldIds_; }
  // The account the tables enter each number of entityHandles in.
  const EntryAccounts& entryAccounts() const { return entryAccounts_; }
  // The numbers of the start snapshot's entities, which a run is seeded from.
  const SnapshotEntityHandles& startSnapshotHandles() const { return startSnapshotHandles_; }
  // The start snapshot's cash holdings, in the order of accounts().snapshotCashEntityIds.
  const std::vector<SetUpHandle>& snapshotCashHandles() const { return snapshotCashHandles_; }
  // What the cash policy values before its pass: the start snapshot's cash holdings, then the
  // numbered targets of the automatic investments that are not among them, in the targets' order.
  const std::vector<EntityHandle>& cashPolicyValuedHandles() const { return cashPolicyValuedHandles_; }
  // The behaviour of the plan's cash policy; whether it does anything at all, and whether it
  // needs its own settlement pass.
  const CashPolicyImplementation& cashPolicyImplementation() const { return *cashPolicyImplementation_; }
  bool cashPolicyActive() const { return cashPolicyActive_; }
  bool cashPolicyRequiresSettlement() const { return cashPolicyRequiresSettlement_; }
  // The cash policy's cash and accounts, numbered over entityHandles() and accounts().
  const NumberedCashPolicy& numberedCashPolicy() const { return numberedCashPolicy_; }

  // The calculator of the run's tax years unless a year asks for its own: the preset one, the
  // rule-pack calculator of a household in the United States, else the flat one.
  const TaxCalculatorPtr& defaultTaxCalculator() const { return defaultTaxCalculator_; }
  // Where each run takes the calculators of its tax years, from the default calculator; null when
  // that calculator taxes every year.
  const YearTaxCalculatorSource* yearTaxCalculators() const { return yearTaxCalculators_.get(); }
  // The plan's incomes and those its Social Security benefits pay, made once: every run schedules
  // these very incomes, which the set-up numbered and whose amounts it prepared.
  const std::vector<IncomePtr>& effectiveIncomes() const { return effectiveIncomes_; }
  // The yearly amounts of the plan's flows that change from year to year.
  const FlowAnnualAmounts& flowAnnualAmounts() const { return flowAnnualAmounts_; }
  // The current year of the rule-pack folder's manifest, read once; the repository's errors surface.
  int64_t taxRulePackCurrentYear() const;
  TaxFilingStatus filingStatusForYear(int64_t year) const;
  // The household of `year` once the deaths up to then have taken effect, else the plan's
  // household; none without a household. A kept year's household is lent out as it is; that of
  // a year the set-up did not keep is made in `made`, which the answer then refers to.
  const std::optional<UserAccountContext>& householdForYear(int64_t year,
                                                            std::optional<UserAccountContext>& made) const;
  // The minimum-distribution rule of the federal pack of `year`, with the categories of
  // rmdEligibleInvestmentAccounts(); null when the pack has none. The repository's errors surface.
  std::shared_ptr<const YearDistributionRule> requiredMinimumDistributionRule(int64_t year) const;

 private:
  static FinancialPlan resolveRuntimePlan(const FinancialPlan& plan, const CurrentFinancialState& state,
                                          const std::optional<UserAccountContext>& userContext);
  TaxCalculatorPtr resolveTaxCalculator() const;
  void keepRequiredMinimumDistributionRules(int64_t firstYear, int64_t lastYear);
  void validateWithdrawalPolicy(const ExpenseWithdrawalPolicy& policy) const;

  FinancialPlanRunnerOptions options_;
  CurrentFinancialState currentFinancialState_;
  std::optional<UserAccountContext> userContext_;
  PlanExecutionPrecision precision_;
  FinancialPlan plan_;
  std::vector<IncomePtr> effectiveIncomes_;
  FinancialSnapshot startSnapshot_;
  std::shared_ptr<const CashPolicyImplementation> cashPolicyImplementation_;
  bool cashPolicyActive_ = false;
  bool cashPolicyRequiresSettlement_ = false;
  std::unique_ptr<HouseholdLifecycle> householdLifecycle_;
  TaxRulePackRepository taxRulePackRepository_;
  AccountTables accounts_;
  AccountOwnership accountOwnership_;
  OwnerNumbering owners_;
  TaxCalculatorPtr defaultTaxCalculator_;
  // Declared after the calculator it is made of.
  std::unique_ptr<const YearTaxCalculatorSource> yearTaxCalculators_;
  // The filing status of the default calculator's context (single unless it is the rule-pack
  // one), before a year's household changes it; read at every settlement.
  TaxFilingStatus defaultFilingStatus_ = TaxFilingStatus::single;
  std::vector<InvestmentAccountPtr> rmdEligibleInvestmentAccounts_;
  // The minimum-distribution rules of the plan's years from `rmdRulesFirstYear_` on, read once so
  // that runs do not take the repository's lock for them.
  int64_t rmdRulesFirstYear_ = 0;
  std::vector<std::shared_ptr<const YearDistributionRule>> rmdRulesByYear_;
  AutoInvestmentTargets autoInvestmentTargets_;
  std::vector<const std::vector<AutoInvestmentTarget>*> autoInvestmentTargetsByPlace_;
  std::vector<AutoInvestmentRoute> autoInvestmentRoutes_;
  std::vector<RothConversionRoute> rothConversionRoutes_;
  CalculatorRegistry calculators_;
  std::shared_ptr<const EntityHandles> entityHandles_;
  DividendReinvestment dividendReinvestment_;
  HoldingYieldIds holdingYieldIds_;
  EntryAccounts entryAccounts_;
  SnapshotEntityHandles startSnapshotHandles_;
  SetUpIncomes setUpIncomes_;
  std::vector<SetUpHandle> snapshotCashHandles_;
  std::vector<EntityHandle> cashPolicyValuedHandles_;
  NumberedCashPolicy numberedCashPolicy_;
  std::array<DepositRule, incomeTypeNames.names.size()> depositRules_;
  std::array<std::vector<SetUpHandle>, incomeTypeNames.names.size()> preferredCashHandles_;
  std::array<WithdrawalRule, expenseTypeNames.names.size()> withdrawalRules_;
  std::optional<NumberedWithdrawalPolicy> numberedWithdrawalPolicy_;
  std::optional<NumberedWithdrawalRule> numberedRmdWithdrawalRule_;
  FlowAnnualAmounts flowAnnualAmounts_;
  mutable std::once_flag eventScheduleDrained_;
  mutable std::shared_ptr<const CompactEventSchedule> eventSchedule_;
  // Read on the first ask, by whichever run asks first, so that the others take no lock for it.
  mutable std::once_flag taxRulePackCurrentYearRead_;
  mutable int64_t taxRulePackCurrentYear_ = 0;
};

}  // namespace kestrova::engine
