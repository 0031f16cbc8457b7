#include "engine/runner/events/required_minimum_distributions.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/events/withdrawal_waterfall.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/distribution_rules.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;

// distributionRules for the household of `year`, which is not even looked up when the set-up has
// no account that could owe a distribution; a household made for the year is kept in `made`.
std::optional<DistributionRules> distributionRulesForYear(const FinancialPlanRunner& setup, int64_t year,
                                                          std::optional<UserAccountContext>& made) {
  if (setup.rmdEligibleInvestmentAccounts().empty()) return std::nullopt;
  return distributionRules(setup, setup.householdForYear(year, made), year);
}

// A single listed owner owns the account; a joint or unowned account counts as the primary
// member's of `household`, that of `year`. Null when that owner is not a member alive in the year.
const UserProfile* ownerOf(RunContext& run, const InvestmentAccount& account, const UserAccountContext& household,
                           int64_t year) {
  const AccountOwnership::Owners& owners =
      run.accountOwnership().ownersAt(HoldingAccounts::placeOf(run.accounts(), account));
  if (owners.size() != 1) return household.primaryUserIn();
  return run.setup().householdLifecycle().livingMemberOf(owners.front(), year);
}

// What the account has paid out toward its minimum in `year`. A draw from an account without an
// id is credited to none.
double distributedThisYear(RunContext& run, int64_t year, const InvestmentAccount& account) {
  if (account.id.empty()) return 0.0;
  return run.taxProcessorManager().creditableDistributions().distributed(
      year, HoldingAccounts::placeOf(run.accounts(), account));
}

}  // namespace

void recordYearEndBalances(RunContext& run, const RunState& state, PriorYearEndBalances& balances) {
  balances.setKeptToZero();
  // One walk for all the accounts; each sums its entities in the entities' order, as accountBalance
  // does. The accounts table holds every account an entry can be held in: one outside it holds none.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  for (const EntityHandle handle : state.entities.inOrder()) {
    if (double* balance = balances.find(accounts.accountPlace(handle))) *balance += state.entities.value(handle);
  }
}

namespace {

// withdrawRequiredMinimumDistributionFromAccount of more than 0.01 from an account whose entries
// hold `before`.
double drawFromAccountHolding(RunContext& run, RunState& state, const InvestmentAccount& account, const DateTime& time,
                              double amount, double before) {
  const FinancialPlanRunner& setup = run.setup();
  // Made once: a policy holds lists, and a run draws each year from every eligible account.
  static const ExpenseWithdrawalPolicy noPolicy;
  static const WithdrawalRule noRule;
  const WithdrawalRule& rule = setup.plan().rmdWithdrawalRule ? *setup.plan().rmdWithdrawalRule : noRule;
  const double after = drawOnAccountAlone(
      run, state, time, amount, noPolicy, rule, HoldingAccounts::numbered(run.accounts(), account),
      {.booking = {
           .distribution = {.label = "Required Minimum Distribution", .sourceName = "requiredMinimumDistribution"},
           .retainPeriodDerived = state.keepDetail}});
  const double taken = std::clamp(before - after, 0.0, amount);
  if (taken <= tolerance) return 0.0;

  creditCash(run, state, time, taken, IncomeType::customIncome);
  // Only a run that keeps more of the period's flows than its summary reads the cash entity.
  if (!keepsDerivedDetails(state)) return taken;
  const EntityPtr firstHolding = account.entities.empty() ? nullptr : account.entities.front();
  const BasicEntity cash = BasicEntity::cash(
      account.id + "_required_minimum_distribution_cash_" + std::to_string(time.microsecondsSinceEpoch()),
      "Cash from Required Minimum Distribution for " + account.name, taken, Frequency::oneTime, firstHolding);
  state.periodDerived.push_back(stampDerivedEntity(cash, time, time));
  return taken;
}

}  // namespace

void applyRequiredMinimumDistributions(RunContext& run, RunState& state, const DateTime& time,
                                       const PriorYearEndBalances& priorYearEndBalances) {
  const FinancialPlanRunner& setup = run.setup();
  const int64_t year = time.toUtc().year();
  std::optional<UserAccountContext> made;
  const std::optional<DistributionRules> rules = distributionRulesForYear(setup, year, made);
  if (!rules) return;
  const std::vector<InvestmentAccountPtr>& accounts = setup.rmdEligibleInvestmentAccounts();
  for (size_t place = 0; place < accounts.size(); ++place) {
    const InvestmentAccountPtr& account = accounts[place];
    const RequiredMinimumDistributionCategoryRule* category = rules->yearRule->categoryOfAccount[place];
    if (category == nullptr) continue;
    const UserProfile* owner = ownerOf(run, *account, rules->household, year);
    if (owner == nullptr) continue;
    const std::optional<int64_t> startAge = category->startAgeForBirthYear(owner->birthYear);
    // The birth month plays no part: the year a member turns the start age is the first year.
    const int64_t age = owner->ageAtYearEnd(year);
    if (!startAge || age < *startAge) continue;
    const std::optional<double> divisor = rules->yearRule->rule->uniformLifetimeDivisorForAge(age);
    if (!divisor) continue;

    const NumberedAccount numbered = HoldingAccounts::numbered(run.accounts(), *account);
    const double currentBalance = accountBalance(run, numbered, state);
    const double* priorBalance = priorYearEndBalances.find(numbered.place);
    const double base = priorBalance ? *priorBalance : currentBalance;
    if (base <= tolerance) continue;
    const double shortfall = std::max(0.0, base / *divisor - distributedThisYear(run, year, *account));
    if (shortfall <= tolerance) continue;
    const double requested = std::min(shortfall, currentBalance);
    // The balance as the draw would measure it: nothing has changed since.
    if (requested > tolerance) drawFromAccountHolding(run, state, *account, time, requested, currentBalance);
  }
}

double withdrawRequiredMinimumDistributionFromAccount(RunContext& run, RunState& state,
                                                      const InvestmentAccount& account, const DateTime& time,
                                                      double amount) {
  if (amount <= tolerance) return 0.0;
  return drawFromAccountHolding(run, state, account, time, amount,
                                accountBalance(run, HoldingAccounts::numbered(run.accounts(), account), state));
}

void diagnoseRequiredMinimumDistributionShortfalls(const RunContext& run, const DateTime& time) {
  std::optional<UserAccountContext> made;
  distributionRulesForYear(run.setup(), time.toUtc().year(), made);
}

}  // namespace kestrova::engine
