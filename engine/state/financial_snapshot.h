#pragma once

#include <memory>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {

using AssetPtr = std::shared_ptr<const Asset>;
using DebtPtr = std::shared_ptr<const Debt>;

// The engine's picture of the household's balances at one date.
struct FinancialSnapshot {
  DateTime date;
  std::vector<SavingAccountPtr> cashAccounts;
  std::vector<InvestmentAccountPtr> investmentAccounts;
  std::vector<AssetPtr> assets;
  std::vector<DebtPtr> debts;

  // {"date": `date`, then "cashAccountsCount", "investmentAccountsCount", "assetsCount" and
  // "debtsCount"}: the compact form result records write, each with its own date form.
  Json countsJson(Json date) const;
};

}  // namespace kestrova::engine
