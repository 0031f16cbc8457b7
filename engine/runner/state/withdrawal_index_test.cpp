#include "engine/runner/state/withdrawal_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

using Entities = RunEntities;

EntityPtr cash(const std::string& id, double value = 100) {
  return std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value));
}

EntityPtr stock(const std::string& id, double value = 100) {
  return std::make_shared<const BasicEntity>(BasicEntity::stock(id, id, value, Frequency::monthly));
}

EntityPtr house(const std::string& id) {
  return std::make_shared<const Asset>(
      AssetParams{.id = id, .name = id, .purchaseDate = DateTime::utc(2020, 1, 1), .currentValue = 300000});
}

EntityAccountResolver resolverOf(std::unordered_map<std::string, std::string> accountIdByEntityId) {
  return EntityAccountResolver(std::move(accountIdByEntityId), {});
}

// Cash and a stock held in accounts, a house, and cash held outside any account.
void enterCheckingBrokerageHouseAndPool(Entities& entities) {
  enterById(entities, "checking_cash", cash("checking_cash"));
  enterById(entities, "brokerage_stock", stock("brokerage_stock"));
  enterById(entities, "house", house("house"));
  enterById(entities, "pool", cash("pool"));
}

EntityAccountResolver checkingAndBrokerageResolver() {
  return resolverOf({{"checking_cash", "checking"}, {"brokerage_stock", "brokerage"}});
}

// The accounts table the index places accounts in.
WithdrawalIndex::AccountTypes accountTable() {
  WithdrawalIndex::AccountTypes table;
  table.insertOrAssign("checking", InvestmentAccountType::cash);
  table.insertOrAssign("brokerage", InvestmentAccountType::taxableInvestment);
  table.insertOrAssign("savings", InvestmentAccountType::cash);
  return table;
}

// The lists as one comparable value: cash ids, other ids with their handles, and the accounts with
// their members.
struct Lists {
  std::vector<std::string> cash;
  std::vector<std::string> nonCash;
  std::vector<EntityHandle> handles;
  std::vector<std::string> outside;
  std::vector<std::pair<std::string, std::vector<std::string>>> cashByAccount;
  std::vector<std::pair<std::string, std::vector<size_t>>> nonCashByAccount;

  bool operator==(const Lists&) const = default;
};

std::vector<std::string> idsOf(const std::vector<EntityHandle>& handles, const Entities& entities) {
  std::vector<std::string> ids;
  for (const EntityHandle handle : handles) ids.push_back(entities.id(handle));
  return ids;
}

Lists listsOf(const WithdrawalIndex& index, const Entities& entities,
              const WithdrawalIndex::AccountTypes& table = accountTable()) {
  Lists lists{.cash = idsOf(index.cashHandles(), entities),
              .nonCash = idsOf(index.nonCashHandles(), entities),
              .handles = index.nonCashHandles()};
  for (const WithdrawalIndex::OutsideCash& cash : index.outsideCash())
    lists.outside.push_back(entities.id(cash.handle));
  size_t place = 0;
  for (const auto& [account, type] : table) {
    if (const std::vector<EntityHandle>* cash = index.cashInAccount(place)) {
      lists.cashByAccount.emplace_back(account, idsOf(*cash, entities));
    }
    if (const std::vector<size_t>* holdings = index.nonCashInAccount(place)) {
      lists.nonCashByAccount.emplace_back(account, *holdings);
    }
    ++place;
  }
  return lists;
}

// Each case lists a map, changes it (or the resolver) in a way a kept index could miss, and
// expects the lists a first listing of the changed map gives.
TEST(WithdrawalIndexTest, AKeptIndexListsWhatAFreshOneWouldAfterEachChange) {
  struct Case {
    const char* name;
    std::function<void(Entities&, EntityAccountResolver&)> change;
    Lists expected;
    // The change leaves every entry as it was listed, so the lists stay where they are.
    bool keepsListing = false;
  };
  const std::vector<Case> cases{
      {"a new holding under a new key",
       [](Entities& entities, EntityAccountResolver&) {
         enterById(entities, "brokerage_stock_2", stock("brokerage_stock_2"));
       },
       {.cash = {"checking_cash", "pool"},
        .nonCash = {"brokerage_stock", "brokerage_stock_2"},
        .handles = {1, 4},
        .outside = {"pool"},
        .cashByAccount = {{"checking", {"checking_cash"}}},
        .nonCashByAccount = {{"brokerage", {0, 1}}}}},
      {"a key removed, so that later entries move up",
       [](Entities& entities, EntityAccountResolver&) { eraseEntry(entities, "checking_cash"); },
       {.cash = {"pool"},
        .nonCash = {"brokerage_stock"},
        .handles = {1},
        .outside = {"pool"},
        .nonCashByAccount = {{"brokerage", {0}}}}},
      {"cash replaced by a stock under the same key",
       [](Entities& entities, EntityAccountResolver&) { enterById(entities, "pool", stock("pool")); },
       {.cash = {"checking_cash"},
        .nonCash = {"brokerage_stock", "pool"},
        .handles = {1, 3},
        .cashByAccount = {{"checking", {"checking_cash"}}},
        .nonCashByAccount = {{"brokerage", {0}}}}},
      {"an asset replaced by cash under the same key",
       [](Entities& entities, EntityAccountResolver&) { enterById(entities, "house", cash("house")); },
       {.cash = {"checking_cash", "house", "pool"},
        .nonCash = {"brokerage_stock"},
        .handles = {1},
        .outside = {"house", "pool"},
        .cashByAccount = {{"checking", {"checking_cash"}}},
        .nonCashByAccount = {{"brokerage", {0}}}}},
      {"a holding entered into the resolver",
       [](Entities&, EntityAccountResolver& resolver) { resolver.registerEntityAccount("pool", "checking"); },
       {.cash = {"checking_cash", "pool"},
        .nonCash = {"brokerage_stock"},
        .handles = {1},
        .cashByAccount = {{"checking", {"checking_cash", "pool"}}},
        .nonCashByAccount = {{"brokerage", {0}}}}},
      {"new values under the same keys keep the lists",
       [](Entities& entities, EntityAccountResolver&) {
         enterById(entities, "checking_cash", cash("checking_cash", 5));
         enterById(entities, "brokerage_stock", stock("brokerage_stock", 5));
       },
       {.cash = {"checking_cash", "pool"},
        .nonCash = {"brokerage_stock"},
        .handles = {1},
        .outside = {"pool"},
        .cashByAccount = {{"checking", {"checking_cash"}}},
        .nonCashByAccount = {{"brokerage", {0}}}},
       true},
      {"entries hidden by a view and shown again keep the lists",
       [](Entities& entities, EntityAccountResolver&) {
         entities.showAgain(entities.showOnly({*handleById(entities, "brokerage_stock")}));
       },
       {.cash = {"checking_cash", "pool"},
        .nonCash = {"brokerage_stock"},
        .handles = {1},
        .outside = {"pool"},
        .cashByAccount = {{"checking", {"checking_cash"}}},
        .nonCashByAccount = {{"brokerage", {0}}}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entities entities;
    enterCheckingBrokerageHouseAndPool(entities);
    EntityAccountResolver resolver = checkingAndBrokerageResolver();
    const WithdrawalIndex::AccountTypes table = accountTable();
    WithdrawalIndex kept;
    kept.refresh(entities, resolver, table);
    const uint64_t listing = kept.listing();

    c.change(entities, resolver);
    kept.refresh(entities, resolver, table);

    EXPECT_EQ(listsOf(kept, entities), c.expected);
    EXPECT_EQ(kept.listing() == listing, c.keepsListing);
  }
}

// A view hides entries without changing any: listed while it shows one account, the index holds
// only that account's entries, and every entry again once the view ends.
TEST(WithdrawalIndexTest, AViewIsListedAsItShowsAndTheFullEntriesAfterIt) {
  Entities entities;
  enterById(entities, "checking_cash", cash("checking_cash"));
  enterById(entities, "brokerage_stock", stock("brokerage_stock"));
  enterById(entities, "pool", cash("pool"));
  EntityAccountResolver resolver = resolverOf({{"checking_cash", "checking"}, {"brokerage_stock", "brokerage"}});
  const WithdrawalIndex::AccountTypes table = accountTable();
  WithdrawalIndex kept;
  kept.refresh(entities, resolver, table);

  std::vector<EntityHandle> fullOrder = entities.showOnly({*handleById(entities, "brokerage_stock")});
  kept.refresh(entities, resolver, table);
  EXPECT_TRUE(kept.cashHandles().empty());
  EXPECT_EQ(idsOf(kept.nonCashHandles(), entities), std::vector<std::string>{"brokerage_stock"});

  entities.showAgain(std::move(fullOrder));
  kept.refresh(entities, resolver, table);
  EXPECT_EQ(idsOf(kept.cashHandles(), entities), (std::vector<std::string>{"checking_cash", "pool"}));
  EXPECT_EQ(listsOf(kept, entities).outside, std::vector<std::string>{"pool"});
}

// Two cash holdings that trade places keep every entry's kind, but the funding draws on them in
// the entries' order.
TEST(WithdrawalIndexTest, EntriesThatTradePlacesAreListedInTheirNewOrder) {
  Entities entities;
  enterById(entities, "checking_cash", cash("checking_cash"));
  enterById(entities, "pool", cash("pool"));
  EntityAccountResolver resolver = resolverOf({{"checking_cash", "checking"}});
  const WithdrawalIndex::AccountTypes table = accountTable();
  WithdrawalIndex kept;
  kept.refresh(entities, resolver, table);

  eraseEntry(entities, "checking_cash");
  enterById(entities, "checking_cash", cash("checking_cash"));
  kept.refresh(entities, resolver, table);

  EXPECT_EQ(idsOf(kept.cashHandles(), entities), (std::vector<std::string>{"pool", "checking_cash"}));
}

TEST(WithdrawalIndexTest, AnotherResolverListsAnew) {
  Entities entities;
  enterById(entities, "checking_cash", cash("checking_cash"));
  EntityAccountResolver first = resolverOf({{"checking_cash", "checking"}});
  EntityAccountResolver second = resolverOf({{"checking_cash", "savings"}});
  const WithdrawalIndex::AccountTypes table = accountTable();
  WithdrawalIndex kept;
  kept.refresh(entities, first, table);

  kept.refresh(entities, second, table);

  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{{"savings", {"checking_cash"}}};
  EXPECT_EQ(listsOf(kept, entities, table).cashByAccount, expected);
}

// A funding reads a listed holding's account from the index instead of asking the resolver again,
// and sums cash over the listed cash holdings while the entries stand as listed: each answer must
// be the one the resolver and a walk over the entries would give.
TEST(WithdrawalIndexTest, ListedAccountsAndCashHoldingsAnswerOnlyForWhatWasListed) {
  Entities entities;
  enterCheckingBrokerageHouseAndPool(entities);
  EntityAccountResolver resolver = checkingAndBrokerageResolver();
  const WithdrawalIndex::AccountTypes table = accountTable();
  WithdrawalIndex kept;
  kept.refresh(entities, resolver, table);
  const auto handle = [&](const std::string& id) { return *handleById(entities, id); };

  struct Case {
    const char* id;
    std::optional<size_t> place;  // none: not listed
  };
  for (const Case& c : {Case{"checking_cash", 0}, Case{"brokerage_stock", 1}, Case{"pool", WithdrawalIndex::notInTable},
                        Case{"house", std::nullopt}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(kept.listedAccountPlace(handle(c.id), resolver), c.place);
  }
  EXPECT_EQ(kept.cashHandles(), (std::vector<EntityHandle>{handle("checking_cash"), handle("pool")}));
  EXPECT_TRUE(kept.listsEntriesOf(entities));

  // Another resolver may answer otherwise; the entries changed since the listing may hold other cash.
  EntityAccountResolver other = resolverOf({{"checking_cash", "savings"}});
  EXPECT_FALSE(kept.listedAccountPlace(handle("checking_cash"), other).has_value());
  enterById(entities, "savings_cash", cash("savings_cash"));
  EXPECT_FALSE(kept.listsEntriesOf(entities));
  eraseEntry(entities, "savings_cash");
  EXPECT_FALSE(kept.listsEntriesOf(entities));
  kept.refresh(entities, resolver, table);
  EXPECT_TRUE(kept.listsEntriesOf(entities));
  resolver.registerEntityAccount("pool", "checking");
  EXPECT_FALSE(kept.listedAccountPlace(handle("pool"), resolver).has_value());
}

// Accounts are places in the table: cash outside any account carries the place of its own id,
// which a strategy naming that id draws on instead, and holdings of an account the table does not
// hold are in no account's lists, while their cash still counts as cash.
TEST(WithdrawalIndexTest, AccountsArePlacesInTheTableAndCashOutsideThemKnowsThePlaceOfItsId) {
  Entities entities;
  enterById(entities, "brokerage", cash("brokerage"));
  enterById(entities, "pool", cash("pool"));
  enterById(entities, "old_cash", cash("old_cash"));
  enterById(entities, "old_stock", stock("old_stock"));
  enterById(entities, "brokerage_stock", stock("brokerage_stock"));
  EntityAccountResolver resolver =
      resolverOf({{"old_cash", "closed"}, {"old_stock", "closed"}, {"brokerage_stock", "brokerage"}});
  const WithdrawalIndex::AccountTypes table = accountTable();
  WithdrawalIndex index;
  index.refresh(entities, resolver, table);

  const auto handle = [&](const std::string& id) { return *handleById(entities, id); };
  const std::vector<WithdrawalIndex::OutsideCash> outside{
      {.handle = handle("brokerage"), .idPlace = 1},
      {.handle = handle("pool"), .idPlace = WithdrawalIndex::notInTable}};
  EXPECT_EQ(index.outsideCash(), outside);
  EXPECT_EQ(idsOf(index.cashHandles(), entities), (std::vector<std::string>{"brokerage", "pool", "old_cash"}));
  const Lists lists = listsOf(index, entities, table);
  EXPECT_TRUE(lists.cashByAccount.empty());
  const std::vector<std::pair<std::string, std::vector<size_t>>> holdings{{"brokerage", {1}}};
  EXPECT_EQ(lists.nonCashByAccount, holdings);
  EXPECT_EQ(index.listedAccountPlace(handle("old_stock"), resolver), WithdrawalIndex::notInTable);
  EXPECT_EQ(index.cashInAccount(table.size()), nullptr);
}

}  // namespace
}  // namespace kestrova::engine
