#pragma once

#include <cstddef>
#include <vector>

#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

// What a Roth conversion strategy's account ids name, found once: its sources in the strategy's
// order (an id listed twice gives its account twice) and the place of its destination among the
// keys of the accounts table. A strategy that cannot convert, with a source missing or not a
// traditional IRA, 401(k), 403(b) or 457(b), without a source, or with a destination that is not a
// Roth IRA, has neither.
struct RothConversionRoute {
  const RothConversionStrategy* strategy = nullptr;
  std::vector<InvestmentAccountPtr> sourceAccounts;
  size_t destinationPlace = HoldingAccounts::notInTable;

  bool converts() const { return destinationPlace != HoldingAccounts::notInTable; }
};

RothConversionRoute routeRothConversion(const RothConversionStrategy& strategy, const AccountTables& accounts);

}  // namespace kestrova::engine
