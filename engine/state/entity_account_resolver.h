#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/ordered_map.h"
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
  using AccountIds = OrderedMap<std::string, std::string>;
  using AccountTypes = OrderedMap<std::string, InvestmentAccountType>;

  // Over tables of its own.
  EntityAccountResolver(std::unordered_map<std::string, std::string> accountIdByEntityId,
                        std::unordered_map<std::string, InvestmentAccountType> accountTypeById);
  // Over a set-up's tables, which outlive the resolver and never change.
  static EntityAccountResolver overSetUpTables(const AccountIds& accountIdByEntityId,
                                               const AccountTypes& accountTypeById);
  // Over the tables `resolver` resolves over as they are now, with the holdings entered into it so
  // far and without those entered later. Tables that are not its own outlive the new resolver.
  static EntityAccountResolver overTablesOf(const EntityAccountResolver& resolver);
  EntityAccountResolver(EntityAccountResolver&&) noexcept;
  EntityAccountResolver& operator=(EntityAccountResolver&&) = delete;

  std::optional<std::string> resolveAccountId(const Entity& entity, int64_t maxDepth);
  // The account id resolveAccountId gives, without copying it: null for none, and valid until the
  // resolver is next asked or told anything.
  const std::string* findAccountId(const Entity& entity, int64_t maxDepth);
  std::optional<InvestmentAccountType> resolveAccountType(const Entity& entity, int64_t maxDepth = accountSourceDepth);
  // The account the tables give for the entity id itself, the holdings entered included; null for
  // none. Valid until a holding is entered.
  const std::string* tableAccountId(std::string_view entityId) const;

  // Enters a holding the run made inside an account. Forgets every remembered walk, since any of
  // them may pass through the new id; this happens at most once per such holding.
  void registerEntityAccount(const std::string& entityId, const std::string& accountId);
  // Changes whenever a holding is entered, the only time an answer for an id may change.
  uint64_t tablesRevision() const { return tablesRevision_; }

  // True for the realised gain of a sale, as opposed to an unrealised gain.
  static bool isRealizedSaleEntityId(std::string_view id);

 private:
  struct OwnTables {
    AccountIds accountIdByEntityId;
    AccountTypes accountTypeById;
  };
  // A remembered walk: whether it found an answer, the answer and the chain position it was found
  // at (1 is the entity itself), or a miss that holds for every depth up to `missHoldsUpTo`.
  template <typename T>
  struct Walk {
    bool found = false;
    T answer{};
    int64_t foundAt = 0;
    int64_t missHoldsUpTo = 0;
  };
  // Walks by the id of the entity they started from; a view of an id finds its walk.
  template <typename T>
  using Walks = std::unordered_map<std::string, Walk<T>, ordered_map_detail::StringHash, std::equal_to<>>;

  EntityAccountResolver(std::shared_ptr<const OwnTables> ownTables, const AccountIds& accountIdByEntityId,
                        const AccountTypes& accountTypeById);

  // The remembered answer for `entity` at `maxDepth`, or null.
  template <typename T, typename Lookup>
  const T* walk(Walks<T>& walks, const Entity& entity, int64_t maxDepth, Lookup lookup);

  // The account the tables give for `id`, or else the one the id names as its beginning; none
  // without either.
  std::optional<std::string_view> accountIdOfId(const std::string& id) const;

  // Null over a set-up's tables.
  std::shared_ptr<const OwnTables> ownTables_;
  const AccountIds* accountIdByEntityId_ = nullptr;
  const AccountTypes* accountTypeById_ = nullptr;
  // The holdings entered, each id once; they win over the tables.
  std::vector<std::pair<std::string, std::string>> entered_;
  Walks<std::string> accountIdWalks_;
  Walks<InvestmentAccountType> accountTypeWalks_;
  uint64_t tablesRevision_ = 0;
};

}  // namespace kestrova::engine
