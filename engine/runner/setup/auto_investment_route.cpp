/*
 * Resolves the ids of one automatic investment into pointers and a handle. The route owns nothing,
 * so the rule, targets and accounts must outlive it, and its context place is left empty here.
 */
#include "engine/runner/setup/auto_investment_route.h"

namespace kestrova::engine {

AutoInvestmentRoute routeAutoInvestment(const AutoInvestment& rule, const AutoInvestmentTargets& targets,
                                        const AccountTables& accounts, const EntityHandles* handles) {
  const InvestmentAccountPtr* account = accounts.investmentAccountsById.find(rule.targetInvestmentAccountId);
  return {.rule = &rule,
          .targets = targets.find(rule.targetInvestmentAccountId),
          .source = handles != nullptr ? handles->setUpHandleOf(rule.sourceCashEntityId) : SetUpHandle{},
          .targetAccount = account != nullptr ? account->get() : nullptr};
}

}  // namespace kestrova::engine
