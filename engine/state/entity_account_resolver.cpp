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
  ++tablesRevision_;
}

bool EntityAccountResolver::isRealizedSaleEntityId(std::string_view id) {
  return id.find("_capital_gain_from_sale") != std::string_view::npos;
}

const std::string* EntityAccountResolver::accountIdOfId(const std::string& id) {
  // A known id is answered from the table itself, so only ids read by their markers are remembered.
  if (const auto known = accountIdByEntityId_.find(id); known != accountIdByEntityId_.end()) return &known->second;
  auto it = accountIdOfIdMemo_.find(id);
  if (it == accountIdOfIdMemo_.end()) {
    std::optional<std::string> accountId;
    for (const std::string_view marker : {"_stock_", "_bond_", "_cash"}) {
      const size_t position = id.find(marker);
      if (position != std::string::npos && position > 0) {
        accountId = id.substr(0, position);
        break;
      }
    }
    it = accountIdOfIdMemo_.emplace(id, std::move(accountId)).first;
  }
  return it->second ? &*it->second : nullptr;
}

template <typename T, typename Lookup>
const T* EntityAccountResolver::walk(std::unordered_map<std::string, Walk<T>>& memo, const Entity& entity,
                                     int64_t maxDepth, Lookup lookup) {
  if (maxDepth <= 0) return nullptr;
  const auto it = memo.find(entity.id);
  if (it != memo.end()) {
    const Walk<T>& known = it->second;
    if (known.answer) return maxDepth >= known.foundAt ? &*known.answer : nullptr;
    if (maxDepth <= known.missHoldsUpTo) return nullptr;
  }
  Walk<T> result;
  const Entity* current = &entity;
  int64_t position = 1;
  for (; current != nullptr && position <= maxDepth; current = current->generatedFrom.get(), ++position) {
    if (const T* found = lookup(current->id)) {
      result.answer = *found;
      result.foundAt = position;
      break;
    }
  }
  if (!result.answer) {
    // A chain that ran out before the depth limit misses at every depth.
    result.missHoldsUpTo = current == nullptr ? std::numeric_limits<int64_t>::max() : maxDepth;
  }
  const Walk<T>& kept =
      it != memo.end() ? (it->second = std::move(result)) : memo.emplace(entity.id, std::move(result)).first->second;
  return kept.answer ? &*kept.answer : nullptr;
}

const std::string* EntityAccountResolver::findAccountId(const Entity& entity, int64_t maxDepth) {
  return walk(accountIdMemo_, entity, maxDepth, [this](const std::string& id) { return accountIdOfId(id); });
}

std::optional<std::string> EntityAccountResolver::resolveAccountId(const Entity& entity, int64_t maxDepth) {
  const std::string* accountId = findAccountId(entity, maxDepth);
  return accountId ? std::optional<std::string>(*accountId) : std::nullopt;
}

std::optional<InvestmentAccountType> EntityAccountResolver::resolveAccountType(const Entity& entity, int64_t maxDepth) {
  const InvestmentAccountType* type =
      walk(accountTypeMemo_, entity, maxDepth, [this](const std::string& id) -> const InvestmentAccountType* {
        const std::string* accountId = accountIdOfId(id);
        if (accountId == nullptr) return nullptr;
        const auto found = accountTypeById_.find(*accountId);
        return found == accountTypeById_.end() ? nullptr : &found->second;
      });
  return type ? std::optional(*type) : std::nullopt;
}

}  // namespace kestrova::engine
