#include "engine/tax/withdrawal_index.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

constexpr int64_t kAccountResolutionDepth = 6;

}  // namespace

WithdrawalIndex WithdrawalIndex::build(const OrderedMap<std::string, EntityPtr>& entities,
                                       EntityAccountResolver& resolver) {
  WithdrawalIndex index;
  for (const auto& [id, entity] : entities) {
    if (!dynCast<BasicEntity>(entity.get())) continue;
    const std::optional<std::string> accountId = resolver.resolveAccountId(*entity, kAccountResolutionDepth);
    if (entity->entityType() == EntityType::cash) {
      index.cashIds.push_back(id);
      if (accountId) {
        index.cashIdsByAccount[*accountId].push_back(id);
      } else {
        index.outsideCashIds.push_back(id);
      }
    } else {
      index.nonCashEntities.push_back(entity);
      if (accountId) index.nonCashByAccount[*accountId].push_back(entity);
    }
  }
  return index;
}

}  // namespace kestrova::engine
