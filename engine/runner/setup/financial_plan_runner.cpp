/*
 * Prepares what a plan run reads, before the run begins. The constructor resolves the plan's
 * dates, builds the account and ownership tables, picks the tax calculator and checks the
 * withdrawal policy; it then numbers the entities and restates policies, routes and settings in
 * those numbers. Later steps read what earlier ones filled, so their order matters. The other
 * methods mostly look up this prepared state, by the address of a rule or by year, and fall back
 * to the rule packs for what was not kept.
 */
#include "engine/runner/setup/financial_plan_runner.h"

#include <exception>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/plan/cash_policy_registry.h"
#include "engine/runner/schedule/period_back_off.h"
#include "engine/runner/setup/auto_investment_contexts.h"
#include "engine/tax/retirement_contribution_limit_source.h"
#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/tax_code_text.h"
#include "engine/tax/tax_plugin_registry.h"
#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {

namespace {

// A state dated 14 August 2025 starts the plan on 1 January 2025, so the first plan year is a
// whole calendar year.
DateTime engineStartDate(const CurrentFinancialState& state) {
  return DateTime::utc(state.currentDate.toUtc().year(), 1, 1);
}

}  // namespace

// Members are initialized in the order the class declares them, whatever the order here. plan_
// reads currentFinancialState_ and userContext_, and startSnapshot_ reads the state too, so both
// sources must stay declared before them.
FinancialPlanRunner::FinancialPlanRunner(const FinancialPlan& plan, CurrentFinancialState currentFinancialState,
                                         PlanExecutionPrecision precision,
                                         const std::optional<std::string>& taxRulePackBaseDirectory,
                                         std::optional<UserAccountContext> userContext,
                                         FinancialPlanRunnerOptions options)
    : options_(options),
      currentFinancialState_(std::move(currentFinancialState)),
      userContext_(std::move(userContext)),
      precision_(precision),
      plan_(resolveRuntimePlan(plan, currentFinancialState_, userContext_)),
      startSnapshot_(currentFinancialState_.toFinancialSnapshot()),
      taxRulePackRepository_(taxRulePackBaseDirectory) {
  precision_.validate("executionPrecision");
  const CashManagementPolicy& cashPolicy = *plan_.cashManagementPolicy;
  cashPolicyImplementation_ = CashPolicyRegistry::instance().resolve(cashPolicy);
  cashPolicyActive_ = cashPolicy.isActive();
  cashPolicyRequiresSettlement_ = cashPolicy.requiresSettlement();

  householdLifecycle_ = std::make_unique<HouseholdLifecycle>(userContext_, plan_.milestones);
  householdLifecycle_->keepContextsForYears(plan_.startDate.toUtc().year(), plan_.endDate.toUtc().year());
  if (userContext_) {
    std::vector<std::string> userIds;
    // Benefits are checked against the household's user ids; without a household there is nothing
    // to check them against.
    for (const UserProfile& user : userContext_->users) userIds.push_back(user.id);
    plan_.socialSecurityBenefits.validateForUserIds(userIds);
  }

  // The ownership below is built from both the tables and the owner numbering, so these two come
  // first.
  accounts_ = AccountTables::fromSnapshot(startSnapshot_);
  owners_ = OwnerNumbering(userContext_, startSnapshot_);
  accountOwnership_ =
      AccountOwnership(accounts_, startSnapshot_.cashAccounts, startSnapshot_.investmentAccounts, owners_);
  defaultTaxCalculator_ = resolveTaxCalculator();
  // The calculator can be null, and then no year calculators are set and the filing status below
  // falls back to single.
  if (defaultTaxCalculator_) yearTaxCalculators_ = defaultTaxCalculator_->yearCalculatorSource();
  // Only a calculator of rule packs taxes a context of its own.
  const RetirementContributionLimitSource* rulePacks =
      defaultTaxCalculator_ ? defaultTaxCalculator_->contributionLimits() : nullptr;
  defaultFilingStatus_ = rulePacks ? rulePacks->context().filingStatus : TaxFilingStatus::single;
  rmdEligibleInvestmentAccounts_ = engine::rmdEligibleInvestmentAccounts(startSnapshot_);
  // The rules are built from the eligible accounts, so that list must be filled before this call.
  // Without such accounts, or outside the United States, no pack is read here.
  if (!rmdEligibleInvestmentAccounts_.empty() && userContext_ && isUnitedStatesCode(userContext_->countryCode)) {
    keepRequiredMinimumDistributionRules(plan_.startDate.toUtc().year(), plan_.endDate.toUtc().year());
  }
  autoInvestmentTargets_ = buildAutoInvestmentTargets(startSnapshot_);
  // Brings ownership up to the plan's first year, so that household changes due before it are
  // already in place.
  accountOwnership_.applyHouseholdTransitionsBeforeYear(*householdLifecycle_, plan_.startDate.toUtc().year());
  validateWithdrawalPolicy(withdrawalPolicy());
  // The index is the enum's value, so the array must cover the income types without gaps.
  for (size_t type = 0; type < depositRules_.size(); ++type) {
    depositRules_[type] = incomePolicy().ruleFor(static_cast<IncomeType>(type));
  }
  for (size_t type = 0; type < withdrawalRules_.size(); ++type) {
    // These elements are also identities: numberedWithdrawalRuleFor recognizes a rule by its
    // address in this array, so a copy of one is not found.
    withdrawalRules_[type] = withdrawalPolicy().ruleFor(static_cast<ExpenseType>(type));
  }
  // The list is kept because the annual amounts, the numbering and the set-up incomes must all
  // work from the same income objects.
  effectiveIncomes_ = plan_.effectiveIncomes();
  flowAnnualAmounts_ = FlowAnnualAmounts::prepare(plan_, effectiveIncomes_);
  // The start snapshot is the only one a plan holds: the reset to today puts its balances back.
  auto handles = std::make_shared<EntityHandles>();
  // Snapshot entities are numbered first, then incomes, expenses and the ids a run makes. Whatever
  // looks up a number has to come after these four steps.
  for (const EntityPtr& entity : collectSnapshotEntities(startSnapshot_)) handles->add(entity);
  for (const IncomePtr& income : effectiveIncomes_) handles->add(income);
  for (const ExpensePtr& expense : plan_.expenses) handles->add(expense);
  handles->addRunMadeIds();
  startSnapshotHandles_ = SnapshotEntityHandles::of(startSnapshot_, *handles);
  // The cash sums, the purchases of every auto investment and the deposits into preferred cash find
  // these by number, not by id.
  for (const std::string& id : accounts_.snapshotCashEntityIds) {
    snapshotCashHandles_.push_back(handles->setUpHandleOf(id));
    cashPolicyValuedHandles_.push_back(handles->require(id));
  }
  for (auto& [accountId, targets] : autoInvestmentTargets_) {
    for (AutoInvestmentTarget& target : targets) {
      target.setUpHandle = handles->setUpHandleOf(target.targetEntityId);
      // An id without a number is never held by a run.
      if (target.setUpHandle.setUp != nullptr && !accounts_.snapshotCashEntityIds.contains(target.targetEntityId)) {
        cashPolicyValuedHandles_.push_back(target.setUpHandle.handle);
      }
    }
  }
  // Taken after the loop has written the handles into the targets, so that the targets it arranges
  // already carry them.
  autoInvestmentTargetsByPlace_ = autoInvestmentTargetsByPlace(autoInvestmentTargets_, accounts_.accountTypeById);
  numberedCashPolicy_ = NumberedCashPolicy::of(cashPolicy, accounts_, autoInvestmentTargets_, *handles);
  for (size_t type = 0; type < depositRules_.size(); ++type) {
    for (const std::string& id : depositRules_[type].preferredCashEntityIds) {
      preferredCashHandles_[type].push_back(handles->setUpHandleOf(id));
    }
  }
  // The numbered rule exists exactly when the plan has one, which lets numberedWithdrawalRuleFor
  // dereference it once the addresses match.
  if (plan_.rmdWithdrawalRule) {
    numberedRmdWithdrawalRule_ = NumberedWithdrawalRule::of(WithdrawalRuleView::of(*plan_.rmdWithdrawalRule),
                                                            accounts_.accountTypeById, *handles);
  }
  // Made only to learn each rule's place among the contexts; the contexts themselves are dropped
  // when the constructor ends.
  const OrderedMap<std::string, AutoInvestmentContext> contexts = freshAutoInvestmentContexts(plan_);
  for (const AutoInvestmentPtr& rule : plan_.autoInvestments) {
    autoInvestmentRoutes_.push_back(routeAutoInvestment(*rule, autoInvestmentTargets_, accounts_, handles.get()));
    autoInvestmentRoutes_.back().contextPlace = autoInvestmentContextPlace(contexts, rule->id);
  }
  for (const RothConversionStrategyPtr& strategy : plan_.rothConversionStrategies) {
    rothConversionRoutes_.push_back(routeRothConversion(*strategy, accounts_));
  }
  setUpIncomes_ = SetUpIncomes(*handles, effectiveIncomes_, *householdLifecycle_);
  numberedWithdrawalPolicy_.emplace(withdrawalPolicy(), accounts_.accountTypeById, *handles);
  dividendReinvestment_ = DividendReinvestment(*handles, accounts_);
  holdingYieldIds_ = HoldingYieldIds(*handles, accounts_);
  entryAccounts_ = EntryAccounts(*handles, accounts_);
  // Moved last because `handles` is null afterwards, and the steps above still need it.
  entityHandles_ = std::move(handles);
}

// Matches by address, not by id, so an equal copy of a rule gives null. The result points into the
// vector filled at set-up.
const AutoInvestmentRoute* FinancialPlanRunner::autoInvestmentRouteFor(const AutoInvestment& rule) const {
  for (const AutoInvestmentRoute& route : autoInvestmentRoutes_) {
    if (route.rule == &rule) return &route;
  }
  return nullptr;
}

const RothConversionRoute* FinancialPlanRunner::rothConversionRouteFor(const RothConversionStrategy& strategy) const {
  for (const RothConversionRoute& route : rothConversionRoutes_) {
    if (route.strategy == &strategy) return &route;
  }
  return nullptr;
}

// Accepts a rule only if it is one of the kept per-type rules or the plan's own rule for required
// distributions. Any other rule, even one with the same content, gives null.
const NumberedWithdrawalRule* FinancialPlanRunner::numberedWithdrawalRuleFor(const WithdrawalRule& rule) const {
  for (size_t type = 0; type < withdrawalRules_.size(); ++type) {
    if (&withdrawalRules_[type] == &rule) return &numberedWithdrawalPolicy_->ruleFor(static_cast<ExpenseType>(type));
  }
  if (plan_.rmdWithdrawalRule.get() == &rule) return &*numberedRmdWithdrawalRule_;
  return nullptr;
}

// Called while members are still being initialized, so it works from its parameters alone. The
// given plan is left untouched; the patch goes into a copy.
FinancialPlan FinancialPlanRunner::resolveRuntimePlan(const FinancialPlan& plan, const CurrentFinancialState& state,
                                                      const std::optional<UserAccountContext>& userContext) {
  FinancialPlanPatch patch;
  patch.startDate = engineStartDate(state);
  patch.endDate = resolvePlanRuntimeEndDate(plan, userContext ? &*userContext : nullptr);
  if (userContext) {
    std::unordered_map<std::string, int64_t> birthYearByUserId;
    // If two users share an id, the later one's birth year is used.
    for (const UserProfile& user : userContext->users) birthYearByUserId.insert_or_assign(user.id, user.birthYear);
    patch.socialSecurityBenefits = plan.socialSecurityBenefits.withClaimAgesInRange(birthYearByUserId);
  }
  return plan.copyWith(patch);
}

TaxCalculatorPtr FinancialPlanRunner::resolveTaxCalculator() const {
  // A preset calculator wins before the household is looked at, so it applies to any country.
  if (options_.presetTaxCalculator) return options_.presetTaxCalculator;
  if (!userContext_ || toUpperAscii(userContext_->countryCode) != "USA") return SimpleFlatTaxCalculator::shared();
  return TaxPluginRegistry::builtIn(taxRulePackRepository_)
      .buildCalculator(TaxContext::fromUserAccountContext(*userContext_));
}

// Rejects unknown ids and negative floors at set-up, before a run can meet them. A floor of
// exactly zero is accepted.
void FinancialPlanRunner::validateWithdrawalPolicy(const ExpenseWithdrawalPolicy& policy) const {
  const auto isAccount = [this](const std::string& id) { return accounts_.accountTypeById.contains(id); };
  for (const auto& [accountId, floor] : policy.minimumCashByAccountId) {
    if (!isAccount(accountId)) throw StateError("Unknown cash floor account id: " + accountId);
    if (floor < 0) {
      throw StateError("minimumCashByAccountId contains negative floor for account " + accountId + ": " +
                       doubleText(floor));
    }
  }
  if (policy.minimumTotalCash && *policy.minimumTotalCash < 0) {
    throw StateError("minimumTotalCash cannot be negative: " + doubleText(*policy.minimumTotalCash));
  }
  const auto validateRule = [&](const WithdrawalRule& rule, const std::string& label) {
    // Only a strategy that orders by account names ids, so rules without a strategy or with
    // another kind have nothing to check.
    if (!rule.withdrawStrategy) return;
    const auto* byAccount = std::get_if<ByAccountOrderWithdrawStrategy>(&*rule.withdrawStrategy);
    if (byAccount == nullptr) return;
    for (const std::string& id : byAccount->orderedIds) {
      // An ordered id may name an account or an entity held in one.
      if (!isAccount(id) && !accounts_.accountIdByEntityId.contains(id)) {
        throw StateError("Unknown id \"" + id + "\" in withdraw strategy for " + label);
      }
    }
  };
  validateRule(policy.ruleFor(ExpenseType::customExpense), "default rule");
  for (const auto& [expenseType, rule] : policy.perExpenseRules) {
    validateRule(rule, "expenseType " + std::string(jsonName(expenseType)));
  }
}

bool FinancialPlanRunner::usesIntervalPrecision() const {
  return precision_.mode == PlanExecutionPrecisionMode::interval;
}

Frequency FinancialPlanRunner::scheduledFrequencyFor(Frequency frequency) const {
  // One-time and never have no period that could be widened, so they pass through in interval mode
  // too.
  if (!usesIntervalPrecision() || frequency == Frequency::oneTime || frequency == Frequency::never) return frequency;
  // The coarser of the two wins: a flow of 1 month under a 3-month interval runs quarterly, while
  // one of 12 months stays annual. A flow of 1 month under a 4-month interval gives bucket 4,
  // which no frequency matches, and throws.
  const int64_t bucket = std::max(monthsSpanned(frequency).value_or(1), precision_.intervalMonths.value_or(1));
  switch (bucket) {
    case 1: return Frequency::monthly;
    case 3: return Frequency::quarterly;
    case 6: return Frequency::semiAnnual;
    case 12: return Frequency::annual;
    default: throw ArgumentError("Unsupported scheduled frequency bucket: " + std::to_string(bucket));
  }
}

DateTime FinancialPlanRunner::initialPeriodStart(const Entity& entity, const DateTime& time,
                                                 Frequency scheduledFrequency) const {
  // The first period starts no earlier than the plan or the entity, whichever begins later.
  const DateTime floor =
      entity.startDate && entity.startDate->isAfter(plan_.startDate) ? *entity.startDate : plan_.startDate;
  // Backing off applies while the schedule still follows the entity's own frequency. Once an
  // interval has widened it, the first period reaches back to the plan's start: for a plan from 1
  // January and an entity from 1 March, the floor then makes it 1 March.
  const bool backOff = !usesIntervalPrecision() || scheduledFrequency == entity.eventFrequency ||
                       scheduledFrequency == Frequency::oneTime || scheduledFrequency == Frequency::never;
  const DateTime candidate = backOff ? backOffByFrequency(time, scheduledFrequency) : plan_.startDate;
  return candidate.isAfter(floor) ? candidate : floor;
}

int64_t FinancialPlanRunner::taxRulePackCurrentYear() const {
  // Concurrent callers wait for a single read of the manifest. If that read throws, the flag stays
  // unset and the next caller tries again.
  std::call_once(taxRulePackCurrentYearRead_,
                 [this] { taxRulePackCurrentYear_ = taxRulePackRepository_.manifest()->currentYear; });
  return taxRulePackCurrentYear_;
}

TaxFilingStatus FinancialPlanRunner::filingStatusForYear(int64_t year) const {
  // Declared here so that it outlives the reference householdForYear returns, which may be bound
  // to it.
  std::optional<UserAccountContext> made;
  return filingStatusForHousehold(householdForYear(year, made), defaultFilingStatus_);
}

const std::optional<UserAccountContext>& FinancialPlanRunner::householdForYear(
    int64_t year, std::optional<UserAccountContext>& made) const {
  const std::optional<UserAccountContext>& household = householdLifecycle_->contextForYear(year, made);
  // When the lifecycle has no context for the year, the household given at set-up stands in, and
  // that can itself be empty.
  return household ? household : userContext_;
}

std::shared_ptr<const YearDistributionRule> FinancialPlanRunner::requiredMinimumDistributionRule(int64_t year) const {
  // The first test keeps the difference from going negative before the cast to unsigned. With
  // rules kept from 2025 for 30 years, 2054 is found at index 29, while 2055 is read from its
  // pack.
  if (year >= rmdRulesFirstYear_ && static_cast<uint64_t>(year - rmdRulesFirstYear_) < rmdRulesByYear_.size()) {
    return rmdRulesByYear_[static_cast<size_t>(year - rmdRulesFirstYear_)];
  }
  return YearDistributionRule::of(taxRulePackRepository_.getRulePack(year)->unindexed->rmd,
                                  rmdEligibleInvestmentAccounts_);
}

void FinancialPlanRunner::keepRequiredMinimumDistributionRules(int64_t firstYear, int64_t lastYear) {
  rmdRulesFirstYear_ = firstYear;
  // Entries must follow each other without a gap, because a rule is found by its distance from the
  // first year. If 2027 fails in a plan from 2025, only 2025 and 2026 are kept; skipping it would
  // put the rule of 2028 in the place of 2027.
  for (int64_t year = firstYear; year <= lastYear; ++year) {
    try {
      rmdRulesByYear_.push_back(YearDistributionRule::of(taxRulePackRepository_.getRulePack(year)->unindexed->rmd,
                                                         rmdEligibleInvestmentAccounts_));
    } catch (const std::exception&) {
      // A year whose pack cannot be read is left to the run that asks for it, which fails with
      // the repository's error as it did before.
      return;
    }
  }
}

}  // namespace kestrova::engine
