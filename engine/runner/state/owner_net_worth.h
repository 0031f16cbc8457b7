#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/results/owner_amount.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// A holding the run made inside a summary account counts toward the account when worth more than
// this either way, in its net worth here and in the projected snapshot alike.
inline constexpr double runtimeExtraThreshold = 0.01;

// A run's net worth per single owner at a year end, "shared" for the rest, worked out from the
// start snapshot's accounts, assets and debts and the run's entries without building a snapshot.
// It keeps, between year ends, where each account's holdings stand among the entries and which
// account each holding the run made belongs to, so a year end hashes no holding id; every figure
// is added in the order a walk over the accounts and entries adds it.
class OwnerNetWorth {
 public:
  // The ids of the account's current owners.
  using OwnerLookup = std::function<std::vector<std::string>(const std::string& accountId)>;
  // A number that changes whenever the lookup's answers may: while it stays, each account's owners
  // are read once.
  using OwnersRevision = std::function<uint64_t()>;

  // The start snapshot, `resolver`, `owners` and `ownersRevision` outlive this; `startHoldingIds`
  // are the ids of the start snapshot's holdings. Without `ownersRevision` the owners are read at
  // every year end.
  OwnerNetWorth(const FinancialSnapshot& startSnapshot, EntityAccountResolver& resolver, const OwnerLookup& owners,
                const std::unordered_set<std::string>& startHoldingIds, const OwnersRevision& ownersRevision = {});
  // It keeps references to what its owner holds.
  OwnerNetWorth(const OwnerNetWorth&) = delete;
  OwnerNetWorth& operator=(const OwnerNetWorth&) = delete;

  OrderedMap<std::string, double> of(const RunEntities& entities);
  // The same amounts in the same order, kept until the next call; the owner texts live until
  // ownership changes.
  std::span<const OwnerAmount> amounts(const RunEntities& entities);

 private:
  // An id the entries may hold, with its handle once the numbering has one, and the value to
  // count while the entries do not hold it.
  struct Entry {
    std::string id;
    double startValue = 0;
    std::optional<EntityHandle> handle;
  };
  struct Account {
    const std::string* id = nullptr;
    // Whether the account counts one cash entry, or its holdings and run-made holdings.
    bool cashOnly = false;
    // A summary account's holdings, or a cash account's one cash entry.
    std::vector<Entry> entries;
    // The slot of a summary account's run-made holdings.
    uint32_t extrasSlot = 0;
    // Its single owner, or "shared"; read at the revision of `ownersRead_`.
    std::string ownerKey;
  };
  // What a handle's id is known to be: a start holding, or a holding the run made whose account
  // (a summary account's slot, or none) holds for one revision of the resolver's tables.
  struct KnownHandle {
    bool known = false;
    bool startHolding = false;
    std::optional<uint64_t> revision;
    std::optional<uint32_t> extrasSlot;
  };
  // Amounts by type in the order the types first came, as a map of them would add them.
  struct TypeAmounts {
    std::vector<std::pair<EntityType, double>> amounts;
    void add(EntityType type, double value);
    double sum() const;
  };

  // Forgets every handle when the entries number ids another way than the last ones did.
  void useNumbering(const RunEntities& entities);
  // The entry's handle while the entries hold its id.
  static std::optional<EntityHandle> heldHandle(Entry& entry, const RunEntities& entities);
  static double valueOf(Entry& entry, const RunEntities& entities);
  const std::optional<uint32_t>& extrasSlotOf(EntityHandle handle, const RunEntities& entities);
  void addRuntimeExtras(const RunEntities& entities);
  // Reads each account's owner key again unless the owners' revision is the one last read.
  void readOwnersWhenChanged();

  const FinancialSnapshot& startSnapshot_;
  EntityAccountResolver& resolver_;
  const OwnerLookup& owners_;
  const OwnersRevision& ownersRevision_;
  // The owners' revision the accounts' owner keys were read at; none before the first read.
  std::optional<uint64_t> ownersRead_;
  const std::unordered_set<std::string>& startHoldingIds_;
  // The start snapshot's investment accounts, then its cash accounts.
  std::vector<Account> accounts_;
  std::unordered_map<std::string, uint32_t> extrasSlotById_;
  Entry pool_;
  // The start snapshot's assets, with their handles.
  std::vector<Entry> assets_;
  // The start snapshot's debts, with their handles.
  std::vector<Entry> debts_;
  // Held, so that no other numbering can take its address.
  std::shared_ptr<const EntityHandles> numbering_;
  std::vector<KnownHandle> knownHandles_;
  std::vector<TypeAmounts> extras_;
  // The last amounts, whose room the next year end reuses.
  std::vector<OwnerAmount> amounts_;
};

}  // namespace kestrova::engine
