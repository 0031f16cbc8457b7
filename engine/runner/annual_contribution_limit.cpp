#include "engine/runner/annual_contribution_limit.h"

#include <algorithm>
#include <string_view>

#include "engine/runner/cash_investment.h"
#include "engine/runner/run_context.h"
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
double alreadyContributed(RunContext& run, const ContributionTarget& target, int64_t year) {
  double contributed = 0.0;
  const auto* source = run.setup().defaultTaxCalculator()->contributionLimits();
  if (source != nullptr) contributed += contributedIn(source->context().perUserRetirementContributions, target);
  const auto& byYear = run.retirementContributionsByYear();
  if (const auto recorded = byYear.find(year); recorded != byYear.end()) {
    contributed += contributedIn(recorded->second, target);
  }
  return contributed;
}

}  // namespace

std::optional<ContributionTarget> cappedContributionTargetFor(RunContext& run, const std::string& accountId) {
  const InvestmentAccountPtr* account = run.accounts().investmentAccountsById.find(accountId);
  const ContributionTarget* target = cappedContributionTargetFor(run, account != nullptr ? account->get() : nullptr);
  return target != nullptr ? std::optional<ContributionTarget>(*target) : std::nullopt;
}

const ContributionTarget* cappedContributionTargetFor(RunContext& run, const InvestmentAccount* account) {
  if (account == nullptr || account->type != InvestmentAccountType::traditional401k) return nullptr;
  auto& known = run.contributionTargetByAccount();
  auto found = known.find(account);
  if (found == known.end()) {
    const std::vector<std::string>& owners = currentAccountOwnerIds(run, *account);
    std::optional<ContributionTarget> target;
    if (owners.size() == 1) target = ContributionTarget{RetirementContributionType::traditional401k, owners.front()};
    found = known.emplace(account, std::move(target)).first;
  }
  return found->second ? &*found->second : nullptr;
}

ContributionAllowance applyAnnualContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year,
                                                   double requested) {
  const double amount = std::max(requested, 0.0);
  ContributionLimitCache& cache = run.contributionLimitCache();
  auto cached = cache.find(std::make_tuple(year, std::string_view(target.ownerId), target.type));
  if (cached == cache.end()) {
    cached =
        cache.emplace(std::make_tuple(year, target.ownerId, target.type), resolveContributionLimit(run, target, year))
            .first;
  }
  if (!cached->second) return {amount, 0.0};
  const double room = std::max(0.0, *cached->second - alreadyContributed(run, target, year));
  const double allowed = std::min(amount, room);
  return {allowed, amount - allowed};
}

std::optional<double> resolveContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year) {
  return run.retirementContributionLimitFor(target.ownerId, year);
}

void recordRetirementContribution(RunContext& run, const std::string& ownerId, int64_t year, double amount) {
  if (!(amount > 0.01)) return;
  run.retirementContributionsByYear()[year][ownerId][RetirementContributionType::traditional401k] += amount;
}

}  // namespace kestrova::engine
