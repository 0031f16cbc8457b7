#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/run_entities.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// The account each entry of a run's entities is held in, by handle, worked out once and kept
// while the entities keep their entries and the resolver its tables. A new or removed entry, or a
// holding entered into the resolver, makes it work them out again; new values and new entities
// under the same ids do not, since the resolver answers by id. A withdrawal reads the same answers
// as numbers: the account's type and its place in the accounts table, and the entries sorted into
// cash and other holdings, so that it compares and hashes no id.
class HoldingAccounts {
 public:
  static constexpr size_t notInTable = std::numeric_limits<size_t>::max();
  // Where `id` stands among the keys of `accountTypes`; notInTable for none.
  static size_t placeIn(const OrderedMap<std::string, InvestmentAccountType>& accountTypes, const std::string& id);

  // The account of each entry of `entities` by handle, as resolveAccountIdForEntity finds it.
  // Valid until the next call, and for the handles of the entries `entities` holds now.
  const std::vector<std::optional<std::string>>& of(const RunEntities& entities, EntityAccountResolver& resolver);
  // The same answers and the rest of what follows, with places in `accountTypes`; valid as of().
  const HoldingAccounts& withPlacesIn(const RunEntities& entities, EntityAccountResolver& resolver,
                                      const OrderedMap<std::string, InvestmentAccountType>& accountTypes);

  // What follows takes a handle of an entry, after withPlacesIn.
  const std::optional<std::string>& accountId(EntityHandle handle) const { return accounts_[handle]; }
  // The type of the entry's account, as accountTypeForEntity finds it.
  const std::optional<InvestmentAccountType>& accountType(EntityHandle handle) const { return facts_[handle].type; }
  // Where the entry's account, and the entry's own id, stand among the keys of the accounts
  // table; notInTable for none.
  size_t accountPlace(EntityHandle handle) const { return facts_[handle].accountPlace; }
  size_t idPlace(EntityHandle handle) const { return facts_[handle].idPlace; }
  // The entries that hold cash, and the plain holdings of any other type, in the entries' order.
  const std::vector<EntityHandle>& cash() const { return cash_; }
  const std::vector<EntityHandle>& otherHoldings() const { return otherHoldings_; }
  // Changes whenever the answers are worked out again, in any run.
  uint64_t revision() const { return revision_; }

 private:
  struct Facts {
    std::optional<InvestmentAccountType> type;
    size_t accountPlace = notInTable;
    size_t idPlace = notInTable;
  };

  bool isCurrent(const RunEntities& entities, const EntityAccountResolver& resolver) const;
  void workOut(const RunEntities& entities, EntityAccountResolver& resolver,
               const OrderedMap<std::string, InvestmentAccountType>* accountTypes);

  std::vector<std::optional<std::string>> accounts_;
  std::vector<Facts> facts_;
  std::vector<EntityHandle> cash_;
  std::vector<EntityHandle> otherHoldings_;
  const EntityAccountResolver* resolver_ = nullptr;
  const EntityHandles* handles_ = nullptr;
  uint64_t keyRevision_ = 0;
  uint64_t tablesRevision_ = 0;
  // The table the places were worked out in, and its key revision; none before withPlacesIn.
  const OrderedMap<std::string, InvestmentAccountType>* accountTypes_ = nullptr;
  uint64_t accountTypesRevision_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace kestrova::engine
