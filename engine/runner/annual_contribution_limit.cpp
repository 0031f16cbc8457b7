#include "engine/runner/annual_contribution_limit.h"

#include <algorithm>

#include "engine/runner/auto_investment_handler.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/tax/retirement_contribution_limit_source.h"

namespace kestrova::engine {
namespace {

double contributedIn(const RetirementContributions& contributions, const ContributionTarget& target) {
  const auto* byType = contributions.find(target.ownerId);
  if (byType == nullptr) return 0.0;
  const double* amount = byType->find(target.type);
  return amount != nullptr ? *amount : 0.0;
}

// What the owner already put into the plan kind this year: salary deferrals the household's tax
// context knows of, plus the run's own contributions.
double alreadyContributed(FinancialPlanRunner& runner, const ContributionTarget& target, int64_t year) {
  double contributed = 0.0;
  const auto* source = runner.taxProcessorManager().defaultCalculator()->contributionLimits();
  if (source != nullptr) contributed += contributedIn(source->context().perUserRetirementContributions, target);
  const auto& byYear = runner.retirementContributionsByYear();
  if (const auto recorded = byYear.find(year); recorded != byYear.end()) {
    contributed += contributedIn(recorded->second, target);
  }
  return contributed;
}

}  // namespace

std::optional<ContributionTarget> cappedContributionTargetFor(const FinancialPlanRunner& runner,
                                                              const std::string& accountId) {
  const InvestmentAccountPtr* account = runner.accounts().investmentAccountsById.find(accountId);
  if (account == nullptr || (*account)->type != InvestmentAccountType::traditional401k) return std::nullopt;
  const std::vector<std::string> owners = currentAccountOwnerIds(runner, **account);
  if (owners.size() != 1) return std::nullopt;
  return ContributionTarget{RetirementContributionType::traditional401k, owners.front()};
}

ContributionAllowance applyAnnualContributionLimit(FinancialPlanRunner& runner, const ContributionTarget& target,
                                                   int64_t year, double requested) {
  const double amount = std::max(requested, 0.0);
  ContributionLimitCache& cache = runner.contributionLimitCache();
  const auto key = std::make_tuple(year, target.ownerId, target.type);
  auto cached = cache.find(key);
  if (cached == cache.end()) cached = cache.emplace(key, resolveContributionLimit(runner, target, year)).first;
  if (!cached->second) return {amount, 0.0};
  const double room = std::max(0.0, *cached->second - alreadyContributed(runner, target, year));
  const double allowed = std::min(amount, room);
  return {allowed, amount - allowed};
}

std::optional<double> resolveContributionLimit(FinancialPlanRunner& runner, const ContributionTarget& target,
                                               int64_t year) {
  const TaxCalculatorPtr calculator = runner.resolveTaxCalculatorForYear(year);
  const auto* source = calculator->contributionLimits();
  if (source == nullptr || !source->context().userAccountContext) return std::nullopt;
  const std::optional<UserProfile> owner = source->context().userAccountContext->byId(target.ownerId);
  if (!owner) return std::nullopt;
  return source->retirementContributionLimitFor(owner->ageAtYearEnd(year), year);
}

void recordRetirementContribution(FinancialPlanRunner& runner, const std::string& ownerId, int64_t year,
                                  double amount) {
  if (!(amount > 0.01)) return;
  runner.retirementContributionsByYear()[year][ownerId][RetirementContributionType::traditional401k] += amount;
}

}  // namespace kestrova::engine
