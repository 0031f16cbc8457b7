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

Lists listsOf(const WithdrawalIndex& index, const Entities& entities) {
  Lists lists{.cash = index.cashIds(),
              .nonCash = index.nonCashIds(),
              .handles = index.nonCashHandles(),
              .outside = index.outsideCashIds()};
  for (const auto& [account, handles] : index.cashHandlesByAccount()) {
    std::vector<std::string> ids;
    for (const EntityHandle handle : handles) ids.push_back(entities.id(handle));
    lists.cashByAccount.emplace_back(account, std::move(ids));
  }
  for (const auto& entry : index.nonCashByAccount()) lists.nonCashByAccount.push_back(entry);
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
         entities.showAgain(entities.showOnly({*entities.handleOf("brokerage_stock")}));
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
    WithdrawalIndex kept;
    kept.refresh(entities, resolver);
    const uint64_t listing = kept.listing();

    c.change(entities, resolver);
    kept.refresh(entities, resolver);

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
  WithdrawalIndex kept;
  kept.refresh(entities, resolver);

  std::vector<EntityHandle> fullOrder = entities.showOnly({*entities.handleOf("brokerage_stock")});
  kept.refresh(entities, resolver);
  EXPECT_TRUE(kept.cashIds().empty());
  EXPECT_EQ(kept.nonCashIds(), std::vector<std::string>{"brokerage_stock"});

  entities.showAgain(std::move(fullOrder));
  kept.refresh(entities, resolver);
  EXPECT_EQ(kept.cashIds(), (std::vector<std::string>{"checking_cash", "pool"}));
  EXPECT_EQ(kept.outsideCashIds(), std::vector<std::string>{"pool"});
}

// Two cash holdings that trade places keep every entry's kind, but the funding draws on them in
// the entries' order.
TEST(WithdrawalIndexTest, EntriesThatTradePlacesAreListedInTheirNewOrder) {
  Entities entities;
  enterById(entities, "checking_cash", cash("checking_cash"));
  enterById(entities, "pool", cash("pool"));
  EntityAccountResolver resolver = resolverOf({{"checking_cash", "checking"}});
  WithdrawalIndex kept;
  kept.refresh(entities, resolver);

  eraseEntry(entities, "checking_cash");
  enterById(entities, "checking_cash", cash("checking_cash"));
  kept.refresh(entities, resolver);

  EXPECT_EQ(kept.cashIds(), (std::vector<std::string>{"pool", "checking_cash"}));
}

TEST(WithdrawalIndexTest, AnotherResolverListsAnew) {
  Entities entities;
  enterById(entities, "checking_cash", cash("checking_cash"));
  EntityAccountResolver first = resolverOf({{"checking_cash", "checking"}});
  EntityAccountResolver second = resolverOf({{"checking_cash", "savings"}});
  WithdrawalIndex kept;
  kept.refresh(entities, first);

  kept.refresh(entities, second);

  ASSERT_EQ(kept.cashHandlesByAccount().size(), 1u);
  EXPECT_EQ(kept.cashHandlesByAccount().begin()->first, "savings");
}

// A funding reads a listed holding's account from the index instead of asking the resolver again,
// and sums cash over the listed cash holdings while the entries stand as listed: each answer must
// be the one the resolver and a walk over the entries would give.
TEST(WithdrawalIndexTest, ListedAccountsAndCashHoldingsAnswerOnlyForWhatWasListed) {
  Entities entities;
  enterCheckingBrokerageHouseAndPool(entities);
  EntityAccountResolver resolver = checkingAndBrokerageResolver();
  WithdrawalIndex kept;
  kept.refresh(entities, resolver);
  const auto handle = [&](const std::string& id) { return *entities.handleOf(id); };

  struct Case {
    const char* id;
    std::optional<std::string> account;  // none: not listed
    bool listed;
  };
  for (const Case& c : {Case{"checking_cash", "checking", true}, Case{"brokerage_stock", "brokerage", true},
                        Case{"pool", std::nullopt, true}, Case{"house", std::nullopt, false}}) {
    SCOPED_TRACE(c.id);
    const std::optional<const std::string*> answer = kept.listedAccountId(handle(c.id), resolver);
    ASSERT_EQ(answer.has_value(), c.listed);
    if (!c.listed) continue;
    ASSERT_EQ(*answer != nullptr, c.account.has_value());
    if (c.account) {
      EXPECT_EQ(**answer, *c.account);
    }
  }
  EXPECT_EQ(kept.cashHandles(), (std::vector<EntityHandle>{handle("checking_cash"), handle("pool")}));
  EXPECT_TRUE(kept.listsEntriesOf(entities));

  // Another resolver may answer otherwise; the entries changed since the listing may hold other cash.
  EntityAccountResolver other = resolverOf({{"checking_cash", "savings"}});
  EXPECT_FALSE(kept.listedAccountId(handle("checking_cash"), other).has_value());
  enterById(entities, "savings_cash", cash("savings_cash"));
  EXPECT_FALSE(kept.listsEntriesOf(entities));
  eraseEntry(entities, "savings_cash");
  EXPECT_FALSE(kept.listsEntriesOf(entities));
  kept.refresh(entities, resolver);
  EXPECT_TRUE(kept.listsEntriesOf(entities));
  resolver.registerEntityAccount("pool", "checking");
  EXPECT_FALSE(kept.listedAccountId(handle("pool"), resolver).has_value());
}

}  // namespace
}  // namespace kestrova::engine
