#include "engine/runner/state/holding_accounts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/state/run_entities.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

using Accounts = std::vector<std::optional<std::string>>;

EntityPtr stock(const std::string& id, double value = 100) {
  return std::make_shared<BasicEntity>(BasicEntity::stock(id, id, value, Frequency::quarterly));
}

// Two brokerage accounts and, without an account, the household's cash pool; a stale answer
// names another account, or none, at some position.
class HoldingAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enterById(entities_, "first_stock_0", stock("first_stock_0"));
    enterById(entities_, "pool", stock("pool"));
    enterById(entities_, "second_stock_0", stock("second_stock_0"));
  }

  const Accounts& accounts() { return holdingAccounts_.of(entities_, resolver_); }

  EntityAccountResolver resolver_{
      {}, {{"first", InvestmentAccountType::taxableInvestment}, {"second", InvestmentAccountType::rothIRA}}};
  RunEntities entities_;
  HoldingAccounts holdingAccounts_;
};

TEST_F(HoldingAccountsTest, AnswersByHandleAsTheResolverDoes) {
  EXPECT_EQ(accounts(), (Accounts{"first", std::nullopt, "second"}));
}

TEST_F(HoldingAccountsTest, NewValuesUnderTheSameKeysKeepTheAnswers) {
  accounts();
  enterById(entities_, "pool", stock("pool", 50));
  EXPECT_EQ(accounts(), (Accounts{"first", std::nullopt, "second"}));
}

TEST_F(HoldingAccountsTest, KeysChangedAtTheSameCountAreWorkedOutAgain) {
  accounts();
  eraseEntry(entities_, "first_stock_0");
  enterById(entities_, "third_stock_0", stock("third_stock_0"));
  // By handle: the removed holding answers no more, the new one takes the next handle.
  EXPECT_EQ(accounts(), (Accounts{std::nullopt, std::nullopt, "second", "third"}));
}

TEST_F(HoldingAccountsTest, HoldingEnteredIntoAnAccountIsWorkedOutAgain) {
  accounts();
  resolver_.registerEntityAccount("pool", "second");
  EXPECT_EQ(accounts(), (Accounts{"first", "second", "second"}));
}

// How a sale or draw is taxed follows the entry's account: a traditional IRA's draws are
// tax-deferred distributions and its gains untaxed, a brokerage account's gains are taxable, a
// Roth IRA's neither, and a holding outside any account is of unknown treatment.
TEST(HoldingAccountsTaxTest, DrawsAndGainsAreTaxedAsTheEntrysAccount) {
  EntityAccountResolver resolver{{},
                                 {{"brokerage", InvestmentAccountType::taxableInvestment},
                                  {"roth", InvestmentAccountType::rothIRA},
                                  {"ira", InvestmentAccountType::traditionalIRA}}};
  const struct {
    const char* id;
    bool taxDeferred;
    TaxTreatment realisedGain;
  } cases[] = {
      {"brokerage_stock_0", false, TaxTreatment::taxable},
      {"roth_stock_0", false, TaxTreatment::taxFree},
      {"ira_stock_0", true, TaxTreatment::taxFree},
      {"pool", false, TaxTreatment::unknown},
  };
  RunEntities entities;
  for (const auto& c : cases) enterById(entities, c.id, stock(c.id));
  const OrderedMap<std::string, InvestmentAccountType> table{};
  HoldingAccounts holdingAccounts;
  const HoldingAccounts& facts = holdingAccounts.withPlacesIn(entities, resolver, table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const EntityHandle handle = *handleById(entities, c.id);
    EXPECT_EQ(facts.isTaxDeferred(handle), c.taxDeferred);
    EXPECT_EQ(facts.realisedGainTreatment(handle), c.realisedGain);
  }
}

// Hiding entries keeps what is known of their ids: while hidden they answer none and are sorted
// nowhere, and once shown again they answer as before, at the places of the table as it is then.
TEST_F(HoldingAccountsTest, HiddenEntriesAnswerAgainWhenShownAtTheTablesPlacesThen) {
  OrderedMap<std::string, InvestmentAccountType> table{{"first", InvestmentAccountType::taxableInvestment},
                                                       {"second", InvestmentAccountType::rothIRA}};
  const EntityHandle first = *handleById(entities_, "first_stock_0");
  const EntityHandle second = *handleById(entities_, "second_stock_0");
  holdingAccounts_.withPlacesIn(entities_, resolver_, table);

  std::vector<EntityHandle> all = entities_.showOnly({second});
  EXPECT_EQ(accounts(), (Accounts{std::nullopt, std::nullopt, "second"}));
  EXPECT_EQ(holdingAccounts_.withPlacesIn(entities_, resolver_, table).otherHoldings(),
            (std::vector<EntityHandle>{second}));

  table.erase("first");
  entities_.showAgain(std::move(all));
  const HoldingAccounts& shown = holdingAccounts_.withPlacesIn(entities_, resolver_, table);
  EXPECT_EQ(shown.otherHoldings().size(), 3u);
  EXPECT_EQ(shown.accountId(first), "first");
  EXPECT_EQ(shown.accountType(first), InvestmentAccountType::taxableInvestment);
  EXPECT_EQ(shown.accountPlace(first), HoldingAccounts::notInTable);
  EXPECT_EQ(shown.accountPlace(second), 0u);
  EXPECT_EQ(accounts(), (Accounts{"first", std::nullopt, "second"}));
}

// A preview's copy of the entities has the same entries, so it shares the answers; once it gains
// an entry it gets its own. The copy numbers its new holding in the numbering it shares with the
// run, where the run holds nothing under that handle.
TEST_F(HoldingAccountsTest, CopyOfTheMapSharesTheAnswersUntilItsKeysChange) {
  accounts();
  RunEntities copy = entities_;
  EXPECT_EQ(holdingAccounts_.of(copy, resolver_), (Accounts{"first", std::nullopt, "second"}));
  enterById(copy, "first_cash", stock("first_cash"));
  EXPECT_EQ(holdingAccounts_.of(copy, resolver_), (Accounts{"first", std::nullopt, "second", "first"}));
  EXPECT_EQ(accounts(), (Accounts{"first", std::nullopt, "second", std::nullopt}));
}

// What a withdrawal reads by handle: each entry's account type and its account's place in the
// accounts table, and the place of an entry whose own id is an account's (a cash holding "second"
// names no account of its own), and the entries sorted into cash and other holdings. A table
// whose keys change moves the places.
TEST_F(HoldingAccountsTest, WithdrawalsReadTypesPlacesAndKindsByHandle) {
  enterById(entities_, "second",
            std::make_shared<BasicEntity>(BasicEntity::cash("second", "second", 10, Frequency::monthly)));
  OrderedMap<std::string, InvestmentAccountType> table{{"first", InvestmentAccountType::taxableInvestment},
                                                       {"second", InvestmentAccountType::rothIRA}};
  constexpr size_t none = HoldingAccounts::notInTable;
  const struct {
    const char* id;
    std::optional<InvestmentAccountType> type;
    size_t accountPlace;
    size_t idPlace;
  } cases[] = {
      {"first_stock_0", InvestmentAccountType::taxableInvestment, 0, none},
      {"pool", std::nullopt, none, none},
      {"second_stock_0", InvestmentAccountType::rothIRA, 1, none},
      {"second", std::nullopt, none, 1},
  };
  const HoldingAccounts& facts = holdingAccounts_.withPlacesIn(entities_, resolver_, table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const EntityHandle handle = *handleById(entities_, c.id);
    EXPECT_EQ(facts.accountType(handle), c.type);
    EXPECT_EQ(facts.accountPlace(handle), c.accountPlace);
    EXPECT_EQ(facts.idPlace(handle), c.idPlace);
  }
  const auto handleOf = [&](const char* id) { return *handleById(entities_, id); };
  EXPECT_EQ(facts.cash(), (std::vector<EntityHandle>{handleOf("second")}));
  EXPECT_EQ(facts.otherHoldings(),
            (std::vector<EntityHandle>{handleOf("first_stock_0"), handleOf("pool"), handleOf("second_stock_0")}));

  table.erase("first");
  const HoldingAccounts& moved = holdingAccounts_.withPlacesIn(entities_, resolver_, table);
  EXPECT_EQ(moved.accountPlace(handleOf("first_stock_0")), none);
  EXPECT_EQ(moved.accountPlace(handleOf("second_stock_0")), 0);
  EXPECT_EQ(moved.idPlace(handleOf("second")), 0);
}

}  // namespace
}  // namespace kestrova::engine
