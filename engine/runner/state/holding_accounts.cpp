/*
 * Answers, per entity handle, which account holds an entry, how that account is taxed and where it
 * stands in the accounts table. The public reads call update when the recorded revisions no longer
 * match. It fills in what known_ lacks, which is kept between calls, and rebuilds the cash and
 * other lists from the entries now in order. The id copies that of hands out are taken from known_
 * again once revision_ has moved on.
 */
#include "engine/runner/state/holding_accounts.h"

#include "engine/runner/state/account_type_treatment.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// How far along an entity's sources its account type is looked for, as accountTypeForEntity does;
// its account is looked for as far as everywhere else.
constexpr int64_t accountTypeDepth = 4;

}  // namespace

bool HoldingAccounts::isTaxDeferredType(const std::optional<InvestmentAccountType>& type) {
  return type && taxTreatmentForAccountType(*type) == TaxTreatment::taxDeferred;
}

TaxTreatment HoldingAccounts::realisedGainTreatmentOfType(const std::optional<InvestmentAccountType>& type) {
  if (!type) return TaxTreatment::unknown;
  return InvestmentAccountMetaRegistry::getMeta(*type).isCapitalGainTaxable ? TaxTreatment::taxable
                                                                            : TaxTreatment::taxFree;
}

WithdrawalAccountBucket HoldingAccounts::withdrawalBucketOfType(const std::optional<InvestmentAccountType>& type) {
  return type ? bucketForAccountType(*type) : WithdrawalAccountBucket::cash;
}

size_t HoldingAccounts::placeIn(const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                                std::string_view id) {
  // A handful of accounts: a search beats hashing the id.
  size_t place = 0;
  for (const auto& [accountId, type] : accountTypes) {
    if (accountId == id) return place;
    ++place;
  }
  return notInTable;
}

size_t HoldingAccounts::placeOf(const AccountTables& tables, const InvestmentAccount& account) {
  for (const auto& [known, place] : tables.investmentAccountPlaces) {
    if (known == &account) return place;
  }
  return placeIn(tables.accountTypeById, account.id);
}

NumberedAccount HoldingAccounts::numbered(const AccountTables& tables, std::string_view id) {
  return {id, placeIn(tables.accountTypeById, id)};
}

const std::vector<std::optional<std::string>>& HoldingAccounts::of(const RunEntities& entities,
                                                                   EntityAccountResolver& resolver) {
  answersFor(entities, resolver);
  if (accountsRevision_ != revision_) {
    // accountsShown_ still lists the handles filled last time, so they are emptied before the
    // resize and refill. From {first, none, second}, erasing handle 0 and adding an entry at
    // handle 3 gives {none, none, second, third}; without the reset handle 0 would still answer
    // first.
    for (const EntityHandle handle : accountsShown_) accounts_[handle].reset();
    accounts_.resize(known_.size());
    accountsShown_ = entities.inOrder();
    for (const EntityHandle handle : accountsShown_) accounts_[handle] = known_[handle].accountId;
    accountsRevision_ = revision_;
  }
  return accounts_;
}

void HoldingAccounts::update(const RunEntities& entities, EntityAccountResolver& resolver,
                             const AccountTypes* accountTypes) {
  // Each kept answer rests on this resolver, its tables and this handle numbering, so a change in
  // any of them drops them all, places included.
  if (resolver_ != &resolver || handles_ != &entities.handles() || tablesRevision_ != resolver.tablesRevision()) {
    known_.clear();
    resolver_ = &resolver;
    handles_ = &entities.handles();
    tablesRevision_ = resolver.tablesRevision();
  }
  if (accountTypes != nullptr &&
      (accountTypes_ != accountTypes || accountTypesRevision_ != accountTypes->keyRevision())) {
    // Only places go stale here: erasing the key first from {first, second} moves second from
    // place 1 to 0, while account ids and types still hold.
    for (Known& known : known_) known.placed = false;
    accountTypes_ = accountTypes;
    accountTypesRevision_ = accountTypes->keyRevision();
  }
  // Handles new since the last sorting get a default Known, neither answered nor placed, which the
  // loop below fills in.
  known_.resize(entities.handles().size());
  cash_.clear();
  otherHoldings_.clear();
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity& entity = entities.fields(handle);
    Known& known = known_[handle];
    if (!known.answered) {
      const std::string* accountId = resolver.findAccountId(entity, accountSourceDepth);
      known.accountId = accountId != nullptr ? std::optional<std::string>(*accountId) : std::nullopt;
      known.type = resolver.resolveAccountType(entity, accountTypeDepth);
      known.taxDeferred = isTaxDeferredType(known.type);
      known.realisedGain = realisedGainTreatmentOfType(known.type);
      known.withdrawalBucket = withdrawalBucketOfType(known.type);
      known.answered = true;
      known.placed = false;
    }
    if (accountTypes != nullptr && !known.placed) {
      known.accountPlace = known.accountId ? placeIn(*accountTypes, *known.accountId) : notInTable;
      known.idPlace = placeIn(*accountTypes, entities.id(handle));
      known.placed = true;
    }
    if (basicEntityOfType(&entity, EntityType::cash)) cash_.push_back(handle);
    const auto* basic = dynCast<BasicEntity>(&entity);
    // An entity that is no BasicEntity stays out of otherHoldings_, though its account and places
    // are still recorded in known_.
    if (basic != nullptr && basic->entityType() != EntityType::cash) otherHoldings_.push_back(handle);
  }
  keyRevision_ = entities.keyRevision();
  // False after a sorting without a table, so the next withPlacesIn sorts again; if the table is
  // unchanged, it places just the ids still unplaced.
  sortedWithPlaces_ = accountTypes != nullptr;
  revision_ = ordered_map_detail::freshKeyRevision();
}

}  // namespace kestrova::engine
