/*
 * Chooses the cash entries that money can be put into or spent from by the type of the account
 * they belong to. Both list builders ask the resolver for that type and leave the decision to
 * acceptsPlainDeposit, so deposits and spending agree on what plain cash is.
 */
#include "engine/runner/state/deposit_cash_targets.h"

#include <cstddef>

#include "engine/runner/state/account_type_treatment.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

bool acceptsPlainDeposit(std::optional<InvestmentAccountType> accountType) {
  if (!accountType) return true;
  const WithdrawalAccountBucket bucket = bucketForAccountType(*accountType);
  return bucket == WithdrawalAccountBucket::cash || bucket == WithdrawalAccountBucket::taxable;
}

std::vector<EntityHandle> depositableCash(const RunEntities& entities, EntityAccountResolver& resolver) {
  // Plain cash goes in front of the investment cash found so far, all in one list.
  std::vector<EntityHandle> handles;
  // Also the index where the next plain entry goes, just behind the plain ones before it.
  size_t plainCount = 0;
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity& entity = entities.fields(handle);
    if (dynCast<BasicEntity>(&entity) == nullptr || entity.entityType() != EntityType::cash) continue;
    const std::optional<InvestmentAccountType> type = resolver.resolveAccountType(entity);
    if (!acceptsPlainDeposit(type)) continue;
    if (!type || *type == InvestmentAccountType::cash) {
      // With one plain and one taxable entry listed, a second plain one is inserted at index 1:
      // plain, plain, taxable. Both groups thus keep map order.
      handles.insert(handles.begin() + static_cast<std::ptrdiff_t>(plainCount++), handle);
    } else {
      handles.push_back(handle);
    }
  }
  return handles;
}

CashSpendingPartition partitionCashForSpending(const std::vector<EntityHandle>& cash, const RunEntities& entities,
                                               EntityAccountResolver& resolver) {
  CashSpendingPartition partition;
  // holds() is asked before fields(), so the fields of an entry taken out are never read; the
  // missing type then passes acceptsPlainDeposit.
  for (const EntityHandle handle : cash) {
    // An entry taken out since the list was made has no account left.
    const std::optional<InvestmentAccountType> type =
        entities.holds(handle) ? resolver.resolveAccountType(entities.fields(handle)) : std::nullopt;
    (acceptsPlainDeposit(type) ? partition.plainCash : partition.accountCash).push_back(handle);
  }
  return partition;
}

}  // namespace kestrova::engine
