#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/state/entity.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// How many sources back a run follows a derived entity to find its holding's account.
inline constexpr int64_t accountSourceDepth = 6;

// Finds the account of a holding or of anything derived from one, following the chain of
// sources and, where the tables do not know an id, reading the account id out of the entity
// id ("<account>_stock_0_dividend_2031"). Answers are remembered per entity id for the life of
// the resolver; one resolver serves one run on one thread.
class EntityAccountResolver {
 public:
  EntityAccountResolver(std::unordered_map<std::string, std::string> accountIdByEntityId,
                        std::unordered_map<std::string, InvestmentAccountType> accountTypeById);

  std::optional<std::string> resolveAccountId(const Entity& entity, int64_t maxDepth);
  // The account id resolveAccountId gives, without copying it: null for none, and valid until the
  // resolver is next asked or told anything.
  const std::string* findAccountId(const Entity& entity, int64_t maxDepth);
  std::optional<InvestmentAccountType> resolveAccountType(const Entity& entity, int64_t maxDepth = accountSourceDepth);

  // Enters a holding the run made inside an account. Forgets every remembered walk, since any of
  // them may pass through the new id; this happens at most once per such holding.
  void registerEntityAccount(const std::string& entityId, const std::string& accountId);
  // Changes whenever a holding is entered, the only time an answer for an id may change.
  uint64_t tablesRevision() const { return tablesRevision_; }

  // True for the realised gain of a sale, as opposed to an unrealised gain.
  static bool isRealizedSaleEntityId(std::string_view id);

 private:
  // A remembered walk: the answer and the chain position it was found at (1 is the entity
  // itself), or a miss that holds for every depth up to `missHoldsUpTo`.
  template <typename T>
  struct Walk {
    std::optional<T> answer;
    int64_t foundAt = 0;
    int64_t missHoldsUpTo = 0;
  };

  // The remembered answer for `entity` at `maxDepth`, or null.
  template <typename T, typename Lookup>
  const T* walk(std::unordered_map<std::string, Walk<T>>& memo, const Entity& entity, int64_t maxDepth, Lookup lookup);

  // The account id the entity id names, or null.
  const std::string* accountIdOfId(const std::string& id);

  std::unordered_map<std::string, std::string> accountIdByEntityId_;
  std::unordered_map<std::string, InvestmentAccountType> accountTypeById_;
  std::unordered_map<std::string, std::optional<std::string>> accountIdOfIdMemo_;
  std::unordered_map<std::string, Walk<std::string>> accountIdMemo_;
  std::unordered_map<std::string, Walk<InvestmentAccountType>> accountTypeMemo_;
  uint64_t tablesRevision_ = 0;
};

}  // namespace kestrova::engine
