#include "engine/state/entity_account_resolver.h"

#include <limits>
#include <utility>

namespace kestrova::engine {

EntityAccountResolver::EntityAccountResolver(std::unordered_map<std::string, std::string> accountIdByEntityId,
                                             std::unordered_map<std::string, InvestmentAccountType> accountTypeById)
    : accountIdByEntityId_(std::move(accountIdByEntityId)), accountTypeById_(std::move(accountTypeById)) {}

void EntityAccountResolver::registerEntityAccount(const std::string& entityId, const std::string& accountId) {
  accountIdByEntityId_.insert_or_assign(entityId, accountId);
  accountIdOfIdMemo_.clear();
  accountIdMemo_.clear();
  accountTypeMemo_.clear();
}

bool EntityAccountResolver::isRealizedSaleEntityId(std::string_view id) {
  return id.find("_capital_gain_from_sale") != std::string_view::npos;
}

const std::optional<std::string>& EntityAccountResolver::accountIdOfId(const std::string& id) {
  if (const auto it = accountIdOfIdMemo_.find(id); it != accountIdOfIdMemo_.end()) return it->second;
  std::optional<std::string> accountId;
  if (const auto known = accountIdByEntityId_.find(id); known != accountIdByEntityId_.end()) {
    accountId = known->second;
  } else {
    for (const std::string_view marker : {"_stock_", "_bond_", "_cash"}) {
      const size_t position = id.find(marker);
      if (position != std::string::npos && position > 0) {
        accountId = id.substr(0, position);
        break;
      }
    }
  }
  return accountIdOfIdMemo_.emplace(id, std::move(accountId)).first->second;
}

template <typename T, typename Lookup>
std::optional<T> EntityAccountResolver::walk(std::unordered_map<std::string, Walk<T>>& memo, const Entity& entity,
                                             int64_t maxDepth, Lookup lookup) {
  if (maxDepth <= 0) return std::nullopt;
  if (const auto it = memo.find(entity.id); it != memo.end()) {
    const Walk<T>& known = it->second;
    if (known.answer) return maxDepth >= known.foundAt ? known.answer : std::nullopt;
    if (maxDepth <= known.missHoldsUpTo) return std::nullopt;
  }
  Walk<T> result;
  const Entity* current = &entity;
  int64_t position = 1;
  for (; current != nullptr && position <= maxDepth; current = current->generatedFrom.get(), ++position) {
    if (auto found = lookup(current->id)) {
      result.answer = std::move(found);
      result.foundAt = position;
      break;
    }
  }
  if (!result.answer) {
    // A chain that ran out before the depth limit misses at every depth.
    result.missHoldsUpTo = current == nullptr ? std::numeric_limits<int64_t>::max() : maxDepth;
  }
  memo.insert_or_assign(entity.id, result);
  return result.answer;
}

std::optional<std::string> EntityAccountResolver::resolveAccountId(const Entity& entity, int64_t maxDepth) {
  return walk(accountIdMemo_, entity, maxDepth, [this](const std::string& id) { return accountIdOfId(id); });
}

std::optional<InvestmentAccountType> EntityAccountResolver::resolveAccountType(const Entity& entity,
                                                                               int64_t maxDepth) {
  return walk(accountTypeMemo_, entity, maxDepth, [this](const std::string& id) -> std::optional<InvestmentAccountType> {
    const auto& accountId = accountIdOfId(id);
    if (!accountId) return std::nullopt;
    const auto type = accountTypeById_.find(*accountId);
    return type == accountTypeById_.end() ? std::nullopt : std::optional(type->second);
  });
}

}  // namespace kestrova::engine
