/*
 * Prepares a financial plan for running and holds what a run shares: account tables, ownership,
 * the withdrawal gate, the tax manager, assumption caches and figures kept by tax year. The
 * constructor fits the plan to the current state and household, builds the helpers in the order
 * they depend on each other, and checks the withdrawal policy last. createExecution then hands the
 * runner to a PlanExecution, while runByOneEvent moves one entity across a span using generated
 * assumptions. The record methods store a year's tax figures and buildYearSpecificTaxContext reads
 * them back for later years, so a year must be recorded before the years that look back on it.
 */
#include "engine/runner/financial_plan_runner.h"

#include <cmath>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/plan/cash_policy_registry.h"
#include "engine/runner/accrual_span.h"
#include "engine/runner/assumption_lookup.h"
#include "engine/runner/cash_policy_execution.h"
#include "engine/runner/period_back_off.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/span_length.h"
#include "engine/runner/stock_calculator.h"
#include "engine/state/casting.h"
#include "engine/tax/simple_flat_tax_calculator.h"

namespace kestrova::engine {

namespace {

// Moves the start back to 1 January of the state's UTC year, so a current date of 14 August 2025
// gives 1 January 2025. The conversion to UTC comes first, so near New Year the result can differ
// from the local calendar year.
DateTime engineStartDate(const CurrentFinancialState& state) {
  return DateTime::utc(state.currentDate.toUtc().year(), 1, 1);
}

// The result depends on the order in which values are mixed in, so a key's fields must be combined
// in a fixed order. The sum may exceed size_t; unsigned arithmetic wraps, which is harmless in a
// hash.
size_t combineHash(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

// The later initialisers read currentFinancialState_ and userContext_, not the parameters, which
// have been moved from by then. Members are initialised in the order the class declares them, so
// these two must stay declared before plan_ and startSnapshot_.
FinancialPlanRunner::FinancialPlanRunner(const FinancialPlan& plan, CurrentFinancialState currentFinancialState,
                                         PlanExecutionPrecision precision,
                                         const std::optional<std::string>& taxRulePackBaseDirectory,
                                         std::optional<UserAccountContext> userContext, FinancialPlanRunnerOptions options)
    : options_(options),
      currentFinancialState_(std::move(currentFinancialState)),
      userContext_(std::move(userContext)),
      precision_(precision),
      plan_(resolveRuntimePlan(plan, currentFinancialState_, userContext_)),
      startSnapshot_(currentFinancialState_.toFinancialSnapshot()) {
  precision_.validate("executionPrecision");
  const CashManagementPolicy& cashPolicy = *plan_.cashManagementPolicy;
  cashPolicyImplementation_ = CashPolicyRegistry::instance().resolve(cashPolicy);
  cashPolicyActive_ = cashPolicy.isActive();
  cashPolicyRequiresSettlement_ = cashPolicy.requiresSettlement();

  householdLifecycle_ = std::make_unique<HouseholdLifecycle>(userContext_, plan_.milestones);
  // Benefit user ids are checked only when there is a household to check them against.
  if (userContext_) {
    std::vector<std::string> userIds;
    for (const UserProfile& user : userContext_->users) userIds.push_back(user.id);
    plan_.socialSecurityBenefits.validateForUserIds(userIds);
  }
  // Seeds the two-year lookback for years the run itself does not settle: a plan starting in 2025
  // looks up 2023 first. If the history repeats a year, the later entry wins, and
  // recordFederalMagi can replace it afterwards.
  for (const IrmaaMagiHistoryEntry& entry : plan_.irmaaMagiHistory) {
    federalMagiByYear_.insert_or_assign(entry.year, FederalMagi{entry.filingStatus, entry.magi});
  }
  // Without a base directory there is no repository, and buildYearSpecificTaxContext then sets
  // neither an inflation factor nor an inflation base year.
  if (taxRulePackBaseDirectory) taxRulePackRepository_.emplace(*taxRulePackBaseDirectory);

  // The tables and the ownership come before the gate, the tax manager and the policy check, which
  // all use them.
  accounts_ = AccountTables::fromSnapshot(startSnapshot_);
  accountOwnership_ = AccountOwnership(startSnapshot_.cashAccounts, startSnapshot_.investmentAccounts);
  // The mode becomes two flags for the gate: preTaxWithPenalty gives true and true, penaltyFree
  // gives false and false, and another mode gives false and true.
  const EarlyRetirementWithdrawalMode earlyMode = withdrawalPolicy().earlyRetirementWithdrawalMode;
  retirementGate_ = std::make_unique<RetirementWithdrawalGate>(
      accounts_, accountOwnership_, earlyMode == EarlyRetirementWithdrawalMode::preTaxWithPenalty,
      earlyMode != EarlyRetirementWithdrawalMode::penaltyFree,
      userContext_ ? userContext_->users : std::vector<UserProfile>{});

  TaxProcessorManagerParams taxParams;
  // The manager's parameters carry a pointer to this member, and the callbacks below capture this.
  // The runner must therefore stay at the same address for as long as they are in use.
  taxParams.accounts = &accounts_;
  taxParams.defaultCalculator = resolveTaxCalculator();
  // The callback reaches taxProcessorManager_, which is assigned only after the manager has been
  // built, so it must not be called during that construction.
  taxParams.calculatorForYear = [this](int64_t year) { return resolveTaxCalculatorForYear(year); };
  // The settlement callback is set only for a policy that requires settlement; otherwise the
  // parameter keeps its default.
  if (cashPolicyRequiresSettlement_) {
    taxParams.cashPolicySettlement = [this](RunState& state, const DateTime& time, bool record, bool keepDerived) {
      return settleCashPolicy(*this, state, time, record, keepDerived);
    };
  }
  taxParams.enableExecutionDiagnostics = options_.enableExecutionDiagnostics;
  taxParams.withdrawalPolicy = plan_.taxPolicy;
  taxParams.retirementGate = retirementGate_.get();
  // Basis is tracked when the plan has automatic investments or the cash policy is active; either
  // one is enough.
  taxParams.tracksBasis = !plan_.autoInvestments.empty() || cashPolicyActive_;
  taxProcessorManager_ = std::make_unique<TaxProcessorManager>(std::move(taxParams));

  rmdEligibleInvestmentAccounts_ = engine::rmdEligibleInvestmentAccounts(startSnapshot_);
  autoInvestmentTargets_ = buildAutoInvestmentTargets(startSnapshot_);
  // Brings ownership up to the plan's start year, which resolveRuntimePlan has set to the year of
  // the current state. Later years go through applyHouseholdTransition.
  accountOwnership_.applyHouseholdTransitionsBeforeYear(*householdLifecycle_, plan_.startDate.toUtc().year());

  // The resolver is given its own copies of these tables, so later changes to accounts_ do not
  // reach it. That is why registerRuntimeHolding has to update both.
  std::unordered_map<std::string, std::string> accountIdByEntityId;
  for (const auto& [entityId, accountId] : accounts_.accountIdByEntityId) accountIdByEntityId.emplace(entityId, accountId);
  std::unordered_map<std::string, InvestmentAccountType> accountTypeById;
  for (const auto& [accountId, type] : accounts_.accountTypeById) accountTypeById.emplace(accountId, type);
  entityAccountResolver_ =
      std::make_unique<EntityAccountResolver>(std::move(accountIdByEntityId), std::move(accountTypeById));
  // Owners are looked up when the callback runs, not copied here, so household transitions applied
  // later are seen.
  snapshotHandler_ = std::make_unique<SnapshotEventHandler>(
      startSnapshot_, *entityAccountResolver_,
      [this](const std::string& accountId) { return accountOwnership_.ownerIdsForAccount(accountId); });

  // When two generators share an assumption type, the later one replaces the earlier, matching
  // lastAssumptionOfType, which picks the last from a full list.
  for (const AssumptionGeneratorPtr& generator : plan_.assumptionGenerators) {
    assumptionGeneratorByType_.insertOrAssign(generator->assumptionType(), generator);
  }
  validateWithdrawalPolicy(withdrawalPolicy());
}

FinancialPlanRunner::~FinancialPlanRunner() = default;

// Works on a copy, so the caller's plan is unchanged. The end date is resolved from the original
// plan, before the new start date applies. Claim ages are brought into range by birth year, which
// needs users; with no context the patch leaves the benefits unset.
FinancialPlan FinancialPlanRunner::resolveRuntimePlan(const FinancialPlan& plan, const CurrentFinancialState& state,
                                                      const std::optional<UserAccountContext>& userContext) {
  FinancialPlanPatch patch;
  patch.startDate = engineStartDate(state);
  patch.endDate = resolvePlanRuntimeEndDate(plan, userContext ? &*userContext : nullptr);
  if (userContext) {
    std::unordered_map<std::string, int64_t> birthYearByUserId;
    for (const UserProfile& user : userContext->users) birthYearByUserId.insert_or_assign(user.id, user.birthYear);
    patch.socialSecurityBenefits = plan.socialSecurityBenefits.withClaimAgesInRange(birthYearByUserId);
  }
  return plan.copyWith(patch);
}

TaxCalculatorPtr FinancialPlanRunner::resolveTaxCalculator() const {
  // The United States rule-pack calculator is not part of the engine yet: every household is
  // taxed by the flat fallback until it is.
  return SimpleFlatTaxCalculator::shared();
}

// Throws a StateError at the first entry that breaks a rule. Cash floors must name a known account
// and may be zero but not negative. It reads accounts_, so the tables must be filled first.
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
  // Only a strategy that orders by explicit ids has something to check; rules with no strategy or
  // another kind pass. The label tells the reader of the error which rule held the unknown id.
  const auto validateRule = [&](const WithdrawalRule& rule, const std::string& label) {
    if (!rule.withdrawStrategy) return;
    const auto* byAccount = std::get_if<ByAccountOrderWithdrawStrategy>(&*rule.withdrawStrategy);
    if (byAccount == nullptr) return;
    for (const std::string& id : byAccount->orderedIds) {
      // Unlike cash floors, a withdrawal order may name either an account or an entity held in
      // one.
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

// Both assumption caches are emptied so that a new execution does not reuse assumptions generated
// for an earlier one.
std::unique_ptr<PlanExecution> FinancialPlanRunner::createExecution(const PlanExecutionOutputs& outputs) {
  assumptionListCache_.clear();
  typedAssumptionCache_.clear();
  return std::unique_ptr<PlanExecution>(new PlanExecution(*this, outputs));
}

bool FinancialPlanRunner::usesIntervalPrecision() const {
  return precision_.mode == PlanExecutionPrecisionMode::interval;
}

// In interval mode events run no more often than the interval, while one-time and never
// frequencies pass through unchanged. The coarser of the two lengths wins: with a three-month
// interval, a monthly entity gets max(1, 3) = 3 and runs quarterly, while an annual one gets
// max(12, 3) = 12 and stays annual.
Frequency FinancialPlanRunner::scheduledFrequencyFor(Frequency frequency) const {
  if (!usesIntervalPrecision() || frequency == Frequency::oneTime || frequency == Frequency::never) return frequency;
  // A frequency without a month count, or an unset interval, counts as one month. A result other
  // than 1, 3, 6 or 12 throws: a monthly entity with a two-month interval gives 2.
  const int64_t bucket = std::max(monthsSpanned(frequency).value_or(1), precision_.intervalMonths.value_or(1));
  switch (bucket) {
    case 1:
      return Frequency::monthly;
    case 3:
      return Frequency::quarterly;
    case 6:
      return Frequency::semiAnnual;
    case 12:
      return Frequency::annual;
    default:
      throw ArgumentError("Unsupported scheduled frequency bucket: " + std::to_string(bucket));
  }
}

// Starts from the latest of the plan's start, the entity's start and from. With a plan start of 1
// January, an entity start of 1 March and from at 1 February, the span begins on 1 March. If that
// is not before to, the result is empty, which differs from the entity coming back unchanged when
// it has no calculator.
std::vector<EntityPtr> FinancialPlanRunner::runByOneEvent(const EntityPtr& entity, const DateTime& from,
                                                          const DateTime& to) {
  DateTime start = plan_.startDate;
  if (entity->startDate && entity->startDate->isAfter(start)) start = *entity->startDate;
  if (from.isAfter(start)) start = from;
  if (!start.isBefore(to)) return {};
  const TimeSpan span = computeYearFractionSpan(start, to);
  const FinancialCalculator* calculator = calculators_.forEntity(*entity);
  // Written as a negated comparison so that a NaN length also returns the entity unchanged.
  if (!(spanInDays(span) / 365.0 > 0) || calculator == nullptr) return {entity};
  const std::vector<FinancialAssumption> assumptions = generateAssumptions(to, span);
  // Stock calculators need a reinvestment choice besides the usual arguments. A BasicEntity takes
  // it from its account, another entity from the last reinvestment flag among the assumptions, and
  // without such a flag dividends are not reinvested.
  if (const auto* stock = dynamic_cast<const StockCalculator*>(calculator)) {
    bool reinvest = false;
    if (dynCast<BasicEntity>(entity.get()) != nullptr) {
      reinvest = reinvestDividendsForEntity(entity->id);
    } else if (const auto flag = lastAssumptionOfType(assumptions, AssumptionKind::dividendReinvestFlag)) {
      reinvest = flag->isReinvested;
    }
    return stock->transformWithReinvestment(entity, span, assumptions, to, reinvest, start);
  }
  return calculator->transformWithTime(entity, span, assumptions, to, start);
}

// Defaults to true when the entity has no account or its account is not an investment account;
// only an investment account's own setting can turn reinvestment off.
bool FinancialPlanRunner::reinvestDividendsForEntity(const std::string& entityId) const {
  const std::string* accountId = accounts_.accountIdByEntityId.find(entityId);
  if (accountId == nullptr) return true;
  const InvestmentAccountPtr* account = accounts_.investmentAccountsById.find(*accountId);
  return account == nullptr || (*account)->reinvestDividends;
}

// Units are scaled by 1e9 and rounded to an integer, so 0.25 becomes 250000000 and tiny
// floating-point differences usually share an entry. The unit is part of the key, so twelve months
// and one year are cached separately.
FinancialPlanRunner::AssumptionCacheKey FinancialPlanRunner::cacheKeyOf(const DateTime& date,
                                                                        const TimeSpan& timeSpan) {
  return {date.microsecondsSinceEpoch(), timeSpan.unit, toInt64Checked(roundHalfAway(timeSpan.numOfUnits * 1e9))};
}

size_t FinancialPlanRunner::AssumptionCacheKeyHash::operator()(const AssumptionCacheKey& key) const {
  size_t seed = std::hash<int64_t>{}(key.dateMicros);
  seed = combineHash(seed, static_cast<size_t>(key.unit));
  return combineHash(seed, std::hash<int64_t>{}(key.scaledUnits));
}

// Hashes the shared date and span key first, then mixes in the kind, so different kinds for the
// same span normally land apart.
size_t FinancialPlanRunner::AssumptionCacheKeyHash::operator()(const TypedAssumptionCacheKey& key) const {
  return combineHash((*this)(key.key), static_cast<size_t>(key.type));
}

// With the cache on, the plan generates a list once for each date and span in an execution, and
// callers receive their own copy of it.
std::vector<FinancialAssumption> FinancialPlanRunner::generateAssumptions(const DateTime& date,
                                                                          const TimeSpan& timeSpan) {
  if (!options_.enableAssumptionCache) return plan_.generateAssumptions(date, timeSpan);
  const AssumptionCacheKey key = cacheKeyOf(date, timeSpan);
  if (const auto found = assumptionListCache_.find(key); found != assumptionListCache_.end()) return found->second;
  return assumptionListCache_.emplace(key, plan_.generateAssumptions(date, timeSpan)).first->second;
}

// Answers from the cheapest source first: a full list cached for the same key, then the typed
// cache, then the type's generator. A full list settles the answer even when it lacks the type,
// which keeps this method in step with generateAssumptions. A typed result is cached by itself and
// does not fill the list cache.
std::optional<FinancialAssumption> FinancialPlanRunner::generateAssumptionByType(AssumptionKind type,
                                                                                 const DateTime& date,
                                                                                 const TimeSpan& timeSpan) {
  const AssumptionGeneratorPtr* generator = assumptionGeneratorByType_.find(type);
  if (!options_.enableAssumptionCache) {
    if (generator == nullptr) return std::nullopt;
    return (*generator)->generate(date, timeSpan);
  }
  const AssumptionCacheKey key = cacheKeyOf(date, timeSpan);
  if (const auto list = assumptionListCache_.find(key); list != assumptionListCache_.end()) {
    return lastAssumptionOfType(list->second, type);
  }
  const TypedAssumptionCacheKey typedKey{type, key};
  if (const auto found = typedAssumptionCache_.find(typedKey); found != typedAssumptionCache_.end()) {
    return found->second;
  }
  if (generator == nullptr) return std::nullopt;
  return typedAssumptionCache_.emplace(typedKey, (*generator)->generate(date, timeSpan)).first->second;
}

std::optional<FinancialAssumption> FinancialPlanRunner::inflationAssumptionForSpan(const DateTime& time,
                                                                                   const TimeSpan& span) {
  auto assumption = generateAssumptionByType(AssumptionKind::inflation, time, span);
  // The kind is checked again because a generator filed under inflation could still return another
  // kind, whose rate must not be read as inflation.
  if (assumption && assumption->kind != AssumptionKind::inflation) return std::nullopt;
  return assumption;
}

std::optional<double> FinancialPlanRunner::inflationRateForSpan(const DateTime& time, const TimeSpan& span) {
  const auto assumption = inflationAssumptionForSpan(time, span);
  if (!assumption) return std::nullopt;
  return assumption->annualRate;
}

// Finds where an entity's first period begins, never earlier than the plan's start or the entity's
// own later start.
DateTime FinancialPlanRunner::initialPeriodStart(const Entity& entity, const DateTime& time,
                                                 Frequency scheduledFrequency) const {
  const DateTime floor =
      entity.startDate && entity.startDate->isAfter(plan_.startDate) ? *entity.startDate : plan_.startDate;
  // When interval precision has changed the entity's frequency, the first period reaches back to
  // the plan start instead of one step back. A monthly entity moved to quarterly thus starts
  // there, or at its own start date if that is later.
  const bool backOff = !usesIntervalPrecision() || scheduledFrequency == entity.eventFrequency ||
                       scheduledFrequency == Frequency::oneTime || scheduledFrequency == Frequency::never;
  const DateTime candidate = backOff ? backOffByFrequency(time, scheduledFrequency) : plan_.startDate;
  return candidate.isAfter(floor) ? candidate : floor;
}

// The table and the resolver hold separate copies of this mapping, so both are written; updating
// one alone would make them disagree about the new holding's account.
void FinancialPlanRunner::registerRuntimeHolding(const std::string& entityId, const std::string& accountId) {
  accounts_.accountIdByEntityId.insertOrAssign(entityId, accountId);
  entityAccountResolver_->registerEntityAccount(entityId, accountId);
}

// Ownership may change with the year, so accounts remembered by owner are dropped rather than
// reused for the wrong household.
void FinancialPlanRunner::applyHouseholdTransition(int64_t year) {
  accountOwnership_.applyHouseholdTransition(*householdLifecycle_, year);
  overflowAccountByOwner_.clear();
}

// Yearly tax context and the memory of settled years.

TaxCalculatorPtr FinancialPlanRunner::resolveTaxCalculatorForYear(int64_t) {
  return taxProcessorManager_->defaultCalculator();
}

// Builds the year's context as a patch over base, which stays unchanged. Inflation, household,
// contributions and lookbacks are gathered first and applied together by one copyWith.
TaxContext FinancialPlanRunner::buildYearSpecificTaxContext(const TaxContext& base, int64_t year) {
  TaxContextPatch patch;
  const std::optional<int64_t> currentYear =
      taxRulePackRepository_ ? std::optional<int64_t>(taxRulePackRepository_->manifest()->currentYear) : std::nullopt;
  if (currentYear) {
    const auto indexOfYear = taxInflationIndexByYear_.find(year);
    const auto indexOfCurrent = taxInflationIndexByYear_.find(*currentYear);
    if (indexOfYear != taxInflationIndexByYear_.end() && indexOfCurrent != taxInflationIndexByYear_.end() &&
        indexOfCurrent->second > 0) {
      // The factor is price growth since the rule pack's current year: an index of 1.10 against
      // 1.05 gives about 1.048. Both years must have been recorded; otherwise the patch sets no
      // factor.
      patch.taxInflationFactor = indexOfYear->second / indexOfCurrent->second;
    }
  }
  const DateTime yearEnd = DateTime::utc(year, 12, 31);
  if (const auto rate = inflationRateForSpan(yearEnd, TimeSpan::year())) {
    patch.taxInflationRate = *rate;
  }
  const std::optional<UserAccountContext> household = householdLifecycle_->contextForYear(year);
  const std::optional<UserAccountContext>& effectiveHousehold = household ? household : base.userAccountContext;
  const TaxFilingStatus filingStatus = filingStatusForContext(effectiveHousehold, base.filingStatus);
  const std::optional<IrmaaLookback> lookback = irmaaLookbackMagi(year);
  const auto contributions = retirementContributionsByYear_.find(year);
  if (contributions != retirementContributionsByYear_.end() && !contributions->second.empty()) {
    // The patch carries the whole map, so recorded amounts are added to a copy of the base ones:
    // 5000 in base plus 2000 recorded gives 7000. A user or type missing from base starts at zero.
    RetirementContributions merged = base.perUserRetirementContributions;
    for (const auto& [userId, byType] : contributions->second) {
      for (const auto& [type, amount] : byType) merged[userId][type] += amount;
    }
    patch.perUserRetirementContributions = std::move(merged);
  }
  patch.taxYear = year;
  patch.residency = base.residency.normalized();
  patch.taxInflationBaseYear = currentYear;
  patch.userAccountContext = effectiveHousehold;
  patch.filingStatus = filingStatus;
  patch.irmaaLookback = lookback;
  patch.capitalLossCarryforward = capitalLossCarryforwardFor(year);
  patch.stateCapitalLossCarryforward = stateCapitalLossCarryforwardFor(year);
  TaxContext context = base.copyWith(patch);
  // An empty lookback in the patch does not clear one already in base, so it is removed
  // explicitly. Otherwise this year would be taxed with another year's income.
  if (!lookback && context.irmaaLookback) context = context.withIrmaaLookback(std::nullopt);
  return context;
}

// A joint status needs two people, so a household of exactly one user files as single. Other
// statuses, and a missing or empty household, leave the status as given.
TaxFilingStatus FinancialPlanRunner::filingStatusForContext(const std::optional<UserAccountContext>& household,
                                                            TaxFilingStatus status) {
  if (household && household->users.size() == 1 && status == TaxFilingStatus::marriedFilingJointly) {
    return TaxFilingStatus::single;
  }
  return status;
}

TaxFilingStatus FinancialPlanRunner::filingStatusForYear(int64_t year) const {
  std::optional<UserAccountContext> household = householdLifecycle_->contextForYear(year);
  if (!household) household = userContext_;
  // The base status comes from the rule-pack calculator's context; the flat calculator has none.
  return filingStatusForContext(household, TaxFilingStatus::single);
}

// The first index recorded for a year is kept and later ones are ignored. Zero, negative and NaN
// values are refused, which keeps the divisor in buildYearSpecificTaxContext positive.
void FinancialPlanRunner::recordTaxInflationIndex(int64_t year, double index) {
  if (index > 0) taxInflationIndexByYear_.try_emplace(year, index);
}

// A missing or negative figure leaves an earlier entry in place, while zero is stored. Unlike the
// inflation index, a later record replaces the earlier one.
void FinancialPlanRunner::recordFederalMagi(int64_t year, std::optional<double> magi, TaxFilingStatus filingStatus) {
  if (!magi || *magi < 0) return;
  federalMagiByYear_.insert_or_assign(year, FederalMagi{filingStatus, *magi});
}

void FinancialPlanRunner::recordCapitalLossCarryforward(int64_t year, double shortTerm, double longTerm) {
  if (shortTerm <= 0 && longTerm <= 0) {
    // Zeros are stored instead of nothing, so the next year can tell a settled year without losses
    // from one that was not recorded.
    capitalLossCarryforwardByYear_.insert_or_assign(year, CapitalLossCarryforward{0.0, 0.0});
    return;
  }
  // The long-term amount comes first in the struct although the parameters start with the
  // short-term one. Both are doubles, so a swap would compile unnoticed. A short-term 3000 with a
  // long-term -500 is stored as long-term 0 and short-term 3000.
  capitalLossCarryforwardByYear_.insert_or_assign(
      year, CapitalLossCarryforward{std::max(longTerm, 0.0), std::max(shortTerm, 0.0)});
}

void FinancialPlanRunner::recordStateCapitalLossCarryforward(int64_t year, const std::optional<std::string>& regionCode,
                                                             double shortTerm, double longTerm) {
  // Without a region the year's entry is erased, so the following year finds no state
  // carryforward, not even a zero one.
  if (!regionCode) {
    stateCapitalLossCarryforwardByYear_.erase(year);
    return;
  }
  stateCapitalLossCarryforwardByYear_.insert_or_assign(
      year, StateCapitalLossCarryforward{std::max(longTerm, 0.0), *regionCode, std::max(shortTerm, 0.0)});
}

void FinancialPlanRunner::recordSettledTaxReserveRate(double taxableBasis, double settledTax) {
  taxReserveEstimator_.recordSettledYear(taxableBasis, settledTax);
}

// The lookup uses the income of two years earlier, so 2027 reads 2025, and the result carries that
// earlier year and its filing status.
std::optional<IrmaaLookback> FinancialPlanRunner::irmaaLookbackMagi(int64_t year) const {
  const auto found = federalMagiByYear_.find(year - 2);
  if (found == federalMagiByYear_.end()) return std::nullopt;
  return IrmaaLookback{found->second.filingStatus, found->second.magi, year - 2};
}

// Losses carry over from the year just before. An empty result means that year was not recorded;
// zeros mean it was recorded with nothing to carry.
std::optional<CapitalLossCarryforward> FinancialPlanRunner::capitalLossCarryforwardFor(int64_t year) const {
  const auto found = capitalLossCarryforwardByYear_.find(year - 1);
  if (found == capitalLossCarryforwardByYear_.end()) return std::nullopt;
  if (found->second.longTerm <= 0 && found->second.shortTerm <= 0) return CapitalLossCarryforward{0.0, 0.0};
  return found->second;
}

std::optional<StateCapitalLossCarryforward> FinancialPlanRunner::stateCapitalLossCarryforwardFor(int64_t year) const {
  const auto found = stateCapitalLossCarryforwardByYear_.find(year - 1);
  if (found == stateCapitalLossCarryforwardByYear_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kestrova::engine
