#pragma once

#include <functional>
#include <string>

#include "engine/state/current_financial_state.h"

// The edits of today's finances as pure functions of the state they apply to, so that each is
// worked out from the state stored when its turn comes rather than from an older copy.
namespace kestrova::app {

using CurrentFinancialsChange = std::function<engine::CurrentFinancialState(const engine::CurrentFinancialState&)>;

// The entity whose id matches is replaced in place; a new one is appended.
CurrentFinancialsChange putCashAccount(engine::SavingAccountPtr account);
CurrentFinancialsChange putInvestmentAccount(engine::InvestmentAccountPtr account);
CurrentFinancialsChange putAsset(engine::AssetPtr asset);
CurrentFinancialsChange putDebt(engine::DebtPtr debt);

// Every other entity is kept in its order. An account id names a cash or an investment account.
CurrentFinancialsChange removeAccount(std::string accountId);
CurrentFinancialsChange removeAsset(std::string assetId);
CurrentFinancialsChange removeDebt(std::string debtId);

}  // namespace kestrova::app
