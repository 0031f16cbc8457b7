/*
 * Adds up what each owner key is worth, taking live values from a run's entries and start values
 * for what they do not hold. The constructor lays out the start snapshot as accounts, assets and
 * debts with no handles yet. A call to amounts first drops handles of another numbering, then
 * gathers the run-made holdings and refreshes the owner keys, and only then sums. Handles, account
 * slots and owner keys are kept between calls, so the numbering has to be checked before a handle
 * is used.
 */
#include "engine/runner/state/owner_net_worth.h"

#include <cmath>
#include <utility>

#include "engine/runner/state/income_cash_pool.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/debt.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view shared = "shared";

// Amounts by owner key in the order the keys first came, made afresh in `amounts`.
class OwnerAmounts {
 public:
  explicit OwnerAmounts(std::vector<OwnerAmount>& amounts) : amounts_(amounts) { amounts_.clear(); }

  // `owner` must outlive the amounts, since its text is not copied here; callers pass an account's
  // ownerKey or the `shared` constant.
  void add(std::string_view owner, double amount) {
    for (auto& [key, sum] : amounts_) {
      if (key == owner) {
        sum += amount;
        return;
      }
    }
    // Starting at 0.0 and then adding turns a first amount of -0.0, which a debt of 0 gives, into
    // 0.0.
    amounts_.push_back({owner, 0.0});
    amounts_.back().value += amount;
  }

 private:
  std::vector<OwnerAmount>& amounts_;
};

}  // namespace

void OwnerNetWorth::TypeAmounts::add(EntityType type, double value) {
  for (auto& [known, sum] : amounts) {
    if (known == type) {
      sum += value;
      return;
    }
  }
  amounts.emplace_back(type, 0.0).second += value;
}

// Adds one subtotal per type. Floating-point sums depend on grouping, so a single running total
// over the holdings could differ in the last digits.
double OwnerNetWorth::TypeAmounts::sum() const {
  double total = 0;
  for (const auto& [type, amount] : amounts) total += amount;
  return total;
}

OwnerNetWorth::OwnerNetWorth(const FinancialSnapshot& startSnapshot, EntityAccountResolver& resolver,
                             const OwnerLookup& owners, const std::unordered_set<std::string>& startHoldingIds,
                             const OwnersRevision& ownersRevision)
    : startSnapshot_(startSnapshot),
      resolver_(resolver),
      owners_(owners),
      ownersRevision_(ownersRevision),
      startHoldingIds_(startHoldingIds) {
  // The entry is looked up under the account id plus "_cash", so account "a1" reads "a1_cash". The
  // account keeps the address of `id`, so callers must pass the snapshot's own string, not a
  // temporary.
  const auto cashAccount = [](const std::string& id, double balance) {
    Account account{.id = &id, .cashOnly = true};
    account.entries.push_back({.id = id + "_cash", .startValue = balance});
    return account;
  };
  for (const auto& investment : startSnapshot_.investmentAccounts) {
    // A saving account listed among the investment accounts counts as cash and gets no extras
    // slot; the kind check is what permits the cast.
    if (investment->kind() == AccountKind::saving) {
      accounts_.push_back(cashAccount(investment->id, static_cast<const SavingAccount&>(*investment).balance));
      continue;
    }
    Account account{.id = &investment->id};
    for (const auto& holding : investment->entities) {
      account.entries.push_back({.id = holding->id, .startValue = holding->value});
    }
    // The size is taken before the insertion, so new ids get slots 0, 1, 2 and so on; an id met
    // again keeps its first slot.
    account.extrasSlot = extrasSlotById_.try_emplace(investment->id, extrasSlotById_.size()).first->second;
    accounts_.push_back(std::move(account));
  }
  for (const auto& cash : startSnapshot_.cashAccounts) accounts_.push_back(cashAccount(cash->id, cash->balance));
  pool_.id = incomeCashPoolId;
  for (const auto& asset : startSnapshot_.assets) assets_.push_back({.id = asset->id, .startValue = asset->value});
  for (const auto& debt : startSnapshot_.debts) debts_.push_back({.id = debt->id, .startValue = debt->currentBalance});
  extras_.resize(extrasSlotById_.size());
}

// A handle only has meaning within one numbering; one kept from another could read a different
// entity's value. The start values and account slots do not depend on it and stay.
void OwnerNetWorth::useNumbering(const RunEntities& entities) {
  if (numbering_ == entities.sharedHandles()) return;
  numbering_ = entities.sharedHandles();
  knownHandles_.clear();
  for (Account& account : accounts_) {
    for (Entry& entry : account.entries) entry.handle.reset();
  }
  pool_.handle.reset();
  for (Entry& asset : assets_) asset.handle.reset();
  for (Entry& debt : debts_) debt.handle.reset();
}

std::optional<EntityHandle> OwnerNetWorth::heldHandle(Entry& entry, const RunEntities& entities) {
  // A number, once given, is the id's for the whole run.
  if (!entry.handle) entry.handle = entities.handles().find(entry.id);
  // The handle is kept even while the entries do not hold the id, so an entity that comes back is
  // found without a new lookup.
  return entry.handle && entities.holds(*entry.handle) ? entry.handle : std::nullopt;
}

// A held entity worth 0 counts as 0. With a start value of 500, the 500 counts only while the
// entries do not hold the id.
double OwnerNetWorth::valueOf(Entry& entry, const RunEntities& entities) {
  const std::optional<EntityHandle> held = heldHandle(entry, entities);
  return held ? entities.value(*held) : entry.startValue;
}

// The resolver's answer for an id only changes with its tables, so one walk per revision gives
// every answer it would give.
const std::optional<uint32_t>& OwnerNetWorth::extrasSlotOf(EntityHandle handle, const RunEntities& entities) {
  // Needs knownHandles_ already grown to cover `handle`, as addRuntimeExtras does; the returned
  // reference is good until that vector changes size.
  KnownHandle& known = knownHandles_[handle];
  const uint64_t revision = resolver_.tablesRevision();
  if (known.revision != revision) {
    const std::string* accountId = resolver_.findAccountId(entities.fields(handle), accountSourceDepth);
    // Cleared first, so a holding that has left its summary account does not keep the old slot.
    known.extrasSlot.reset();
    if (accountId != nullptr) {
      if (const auto slot = extrasSlotById_.find(*accountId); slot != extrasSlotById_.end()) {
        known.extrasSlot = slot->second;
      }
    }
    known.revision = revision;
  }
  return known.extrasSlot;
}

// The holdings the run made inside summary accounts, by account and type; tiny amounts are left
// out.
void OwnerNetWorth::addRuntimeExtras(const RunEntities& entities) {
  for (TypeAmounts& amounts : extras_) amounts.amounts.clear();
  // Sized before the loop, because handles index this vector directly and the run may have
  // numbered new ids since the last call.
  if (knownHandles_.size() < entities.handles().size()) knownHandles_.resize(entities.handles().size());
  for (const EntityHandle handle : entities.inOrder()) {
    KnownHandle& known = knownHandles_[handle];
    if (!known.known) {
      known.known = true;
      known.startHolding = startHoldingIds_.count(entities.id(handle)) > 0;
    }
    const Entity& entity = entities.fields(handle);
    // Start holdings are already counted through their account's entries, so adding them here
    // would count them twice.
    if (known.startHolding || !isa<BasicEntity>(entity)) continue;
    const double value = entities.value(handle);
    // The bound itself is left out: 0.01 is skipped while -0.02 counts. Written as a negation, the
    // test also skips NaN.
    if (!(std::abs(value) > runtimeExtraThreshold)) continue;
    if (const std::optional<uint32_t>& slot = extrasSlotOf(handle, entities)) {
      extras_[*slot].add(entity.entityType(), value);
    }
  }
}

OrderedMap<std::string, double> OwnerNetWorth::of(const RunEntities& entities) {
  OrderedMap<std::string, double> map;
  for (const auto& [owner, value] : amounts(entities)) map.insertOrAssign(std::string(owner), value);
  return map;
}

void OwnerNetWorth::readOwnersWhenChanged() {
  const std::optional<uint64_t> revision = ownersRevision_ ? std::optional(ownersRevision_()) : std::nullopt;
  if (revision && ownersRead_ == revision) return;
  for (Account& account : accounts_) {
    std::vector<std::string> owners = owners_(*account.id);
    // One owner gives that owner's id; no owners, or two and more, give "shared".
    account.ownerKey = owners.size() == 1 ? std::move(owners.front()) : std::string(shared);
  }
  ownersRead_ = revision;
}

std::span<const OwnerAmount> OwnerNetWorth::amounts(const RunEntities& entities) {
  useNumbering(entities);
  addRuntimeExtras(entities);
  readOwnersWhenChanged();
  OwnerAmounts networth(amounts_);
  for (Account& account : accounts_) {
    double amount = 0;
    if (account.cashOnly) {
      amount = valueOf(account.entries.front(), entities);
    } else {
      double holdings = 0;
      for (Entry& holding : account.entries) holdings += valueOf(holding, entities);
      // Holdings of 600 and 400 with run-made holdings of 50 give 1050. The holdings are summed
      // apart first, which fixes the rounding.
      amount = extras_[account.extrasSlot].sum() + holdings;
    }
    networth.add(account.ownerKey, amount);
  }
  // Unlike the other entries, the pool has no start value to fall back on and adds nothing while
  // it is not held.
  if (const std::optional<EntityHandle> pool = heldHandle(pool_, entities)) {
    networth.add(shared, entities.value(*pool));
  }
  for (Entry& asset : assets_) {
    const std::optional<EntityHandle> held = heldHandle(asset, entities);
    // If the id is now held by an entity that is not an asset, the start value counts instead of
    // that entity's value.
    const bool current = held && isa<Asset>(entities.fields(*held));
    networth.add(shared, current ? entities.value(*held) : asset.startValue);
  }
  for (Entry& debt : debts_) {
    const std::optional<EntityHandle> held = heldHandle(debt, entities);
    const bool current = held && isa<Debt>(entities.fields(*held));
    // Debts lower the shared amount: 300 of assets and 250 owed leave 50.
    networth.add(shared, -(current ? entities.balanceOwed(*held) : debt.startValue));
  }
  return amounts_;
}

}  // namespace kestrova::engine
