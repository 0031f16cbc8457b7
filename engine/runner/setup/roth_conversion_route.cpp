/*
 * Looks up a strategy's accounts by id and checks their types, all or nothing: the first id that
 * fails ends the search with a route that carries the strategy alone.
 */
#include "engine/runner/setup/roth_conversion_route.h"

#include <string>

#include "engine/state/investment_account_type.h"

namespace kestrova::engine {
namespace {

bool isConvertibleSource(InvestmentAccountType type) {
  return type == InvestmentAccountType::traditionalIRA || type == InvestmentAccountType::traditional401k ||
         type == InvestmentAccountType::traditional403b || type == InvestmentAccountType::traditional457b;
}

}  // namespace

RothConversionRoute routeRothConversion(const RothConversionStrategy& strategy, const AccountTables& accounts) {
  RothConversionRoute route{.strategy = &strategy};
  for (const std::string& id : strategy.sourceAccountIds) {
    const InvestmentAccountPtr* source = accounts.investmentAccountsById.find(id);
    // A fresh route is returned, not the one being filled, so sources found before the failing one
    // are dropped.
    if (source == nullptr || !isConvertibleSource((*source)->type)) return {.strategy = &strategy};
    route.sourceAccounts.push_back(*source);
  }
  const InvestmentAccountPtr* destination = accounts.investmentAccountsById.find(strategy.destinationAccountId);
  // The loop above accepts an empty list of sources without complaint, so emptiness is checked
  // here.
  if (route.sourceAccounts.empty() || destination == nullptr ||
      (*destination)->type != InvestmentAccountType::rothIRA) {
    return {.strategy = &strategy};
  }
  route.destinationPlace = HoldingAccounts::placeIn(accounts.accountTypeById, strategy.destinationAccountId);
  return route;
}

}  // namespace kestrova::engine
