/*
 * Rebuilds a state's investment accounts so that they all hold one given split of stock, bond and
 * cash. The override becomes an allocation once, each account is rebuilt from its total balance
 * with that allocation, and the new list replaces the old one in a copy of the state. The input
 * state and its accounts are only read.
 */
#include "engine/simulation/state_with_allocation_override.h"

#include <memory>
#include <vector>

#include "engine/state/casting.h"
#include "engine/state/entity_allocation.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {

namespace {

// The two lists are matched by position, so a kind whose fraction is zero or negative is left out
// of both. Stock 0.6, bond 0 and cash 0.4 give {stock, cash} and {0.6, 0.4}.
EntityAllocation allocationFromOverride(const SimulationInvestmentAllocationOverride& allocation) {
  std::vector<EntityType> types;
  std::vector<double> fractions;
  for (const auto& [type, fraction] :
       {std::pair{EntityType::stock, allocation.stock}, std::pair{EntityType::bond, allocation.bond},
        std::pair{EntityType::cash, allocation.cash}}) {
    if (fraction <= 0) continue;
    types.push_back(type);
    fractions.push_back(fraction);
  }
  return EntityAllocation::fromLists(types, fractions);
}

InvestmentAccountPtr withAllocation(const InvestmentAccount& account, const EntityAllocation& allocation) {
  InvestmentSummaryAccountParams params{.type = account.type,
                                        .allocation = allocation,
                                        .id = account.id,
                                        .name = account.name,
                                        .ownerIds = account.ownerIds,
                                        .totalBalance = account.totalBalance(),
                                        .defaultFrequency = Frequency::quarterly,
                                        .reinvestDividends = account.reinvestDividends};
  // Cost basis and frequency are read through the summary type alone; a null cast leaves the
  // values set above in place.
  if (const auto* summary = dynCast<InvestmentSummaryAccount>(&account)) {
    params.costBasis = summary->costBasis();
    params.costBasisIsExplicit = summary->costBasisIsExplicit;
    params.defaultFrequency = summary->defaultFrequency();
  }
  return std::make_shared<const InvestmentSummaryAccount>(std::move(params));
}

}  // namespace

CurrentFinancialState withInvestmentAllocationOverride(
    const CurrentFinancialState& state, const std::optional<SimulationInvestmentAllocationOverride>& allocation) {
  if (!allocation) return state;
  const EntityAllocation entityAllocation = allocationFromOverride(*allocation);
  std::vector<InvestmentAccountPtr> accounts;
  accounts.reserve(state.investmentAccounts.size());
  for (const InvestmentAccountPtr& account : state.investmentAccounts) {
    accounts.push_back(withAllocation(*account, entityAllocation));
  }
  return state.copyWith({.investmentAccounts = std::move(accounts)});
}

}  // namespace kestrova::engine
