/*
 * Turns the holdings of each investment account into weighted purchase targets, then re-indexes
 * those lists by the account's position in another table. The second step hands out pointers into
 * the first one's result, so that result must stay alive and unchanged while they are used.
 */
#include "engine/runner/setup/auto_investment_target.h"

#include "engine/runner/state/holding_accounts.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {

AutoInvestmentTargets buildAutoInvestmentTargets(const FinancialSnapshot& snapshot) {
  AutoInvestmentTargets targetsByAccountId;
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    const std::vector<EntityPtr>& holdings = account->entities;
    if (holdings.empty()) continue;
    // The sum must be complete before the first weight is taken, hence two passes over the
    // holdings.
    double total = 0.0;
    for (const EntityPtr& holding : holdings) total += holding->value;
    const auto* summary = dynCast<InvestmentSummaryAccount>(account.get());
    std::vector<AutoInvestmentTarget> targets;
    targets.reserve(holdings.size());
    for (const EntityPtr& holding : holdings) {
      double weight = 1.0 / static_cast<double>(holdings.size());
      // Holdings of 600 and 400 weigh 0.6 and 0.4. A total of 0.01 or less, negative ones
      // included, is not divided by.
      if (total > 0.01) {
        weight = holding->value / total;
      } else if (summary != nullptr) {
        weight = summary->allocation.getPercentage(holding->entityType());
      }
      targets.push_back({holding->id, weight, holding->entityType()});
    }
    targetsByAccountId.insertOrAssign(account->id, std::move(targets));
  }
  return targetsByAccountId;
}

std::vector<const std::vector<AutoInvestmentTarget>*> autoInvestmentTargetsByPlace(
    const AutoInvestmentTargets& targets, const OrderedMap<std::string, InvestmentAccountType>& accountTypes) {
  std::vector<const std::vector<AutoInvestmentTarget>*> byPlace(accountTypes.size(), nullptr);
  for (const auto& [accountId, list] : targets) {
    const size_t place = HoldingAccounts::placeIn(accountTypes, accountId);
    // An account missing from the table is dropped.
    if (place != HoldingAccounts::notInTable) byPlace[place] = &list;
  }
  return byPlace;
}

}  // namespace kestrova::engine
