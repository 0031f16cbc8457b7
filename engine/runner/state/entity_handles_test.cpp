#include "engine/runner/state/entity_handles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr stock(const std::string& id) {
  return std::make_shared<BasicEntity>(BasicEntity::stock(id, id, 100, Frequency::quarterly));
}

// Look-ups go by what an id says: a buffer that now holds another id, and many ids, must still be
// answered by their characters.
TEST(EntityHandlesTest, AnIdIsAnsweredByWhatItSaysWhereverItLies) {
  EntityHandles handles;
  EXPECT_EQ(handles.find("nothing_yet"), std::nullopt);
  std::string id = "brokerage_stock_holding_1";  // too long to sit inside the string
  const EntityHandle first = handles.intern(id);
  const char* buffer = id.data();
  id.back() = '2';
  ASSERT_EQ(id.data(), buffer);
  EXPECT_EQ(handles.find(id), std::nullopt);
  const EntityHandle second = handles.intern(id);
  EXPECT_NE(second, first);
  EXPECT_EQ(handles.id(second), "brokerage_stock_holding_2");
  id.back() = '1';
  EXPECT_EQ(handles.find(id), first);
  EXPECT_EQ(handles.intern(id), first);

  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("holding_number_" + std::to_string(i));
  const std::string* firstId = &handles.id(first);
  for (const std::string& each : many) handles.intern(each);
  for (size_t i = 0; i < many.size(); ++i) {
    EXPECT_EQ(handles.intern(many[i]), i + 2);
    EXPECT_EQ(handles.find(many[i]), i + 2);
  }
  EXPECT_EQ(handles.size(), many.size() + 2);
  // Ids stay where they are while others are numbered: lists of a run point to them.
  EXPECT_EQ(&handles.id(first), firstId);
}

// A run numbers the ids the set-up did not after the set-up's; an entity the set-up numbered is
// known by its address, any other by its id, and only ofEntity numbers an id it has not met.
TEST(EntityHandlesTest, ARunNumbersItsOwnIdsAfterTheSetUpsAndKnowsEntitiesByTheirIds) {
  auto setUp = std::make_shared<SetUpEntityHandles>();
  const EntityPtr checking = stock("checking_cash");
  const EntityPtr fund = stock("fund_stock");
  setUp->add(checking);
  setUp->add(fund);
  setUp->add(stock("checking_cash"));  // a second entity of a numbered id keeps the number
  ASSERT_EQ(setUp->size(), 2u);

  EntityHandles run(setUp);
  EntityHandles other(setUp);
  EXPECT_EQ(run.ofEntity(fund), 1u);
  EXPECT_EQ(run.ofEntity(stock("checking_cash")), 0u);
  EXPECT_EQ(run.findEntity(stock("income_pool")), std::nullopt);
  EXPECT_EQ(run.ofEntity(stock("income_pool")), 2u);
  EXPECT_EQ(run.findEntity(stock("income_pool")), 2u);
  EXPECT_EQ(run.id(2), "income_pool");
  EXPECT_EQ(run.id(0), "checking_cash");
  // Each run numbers its own ids.
  EXPECT_EQ(other.intern("payout_cash"), 2u);
  EXPECT_EQ(other.find("income_pool"), std::nullopt);
  EXPECT_EQ(run.size(), 3u);
  EXPECT_EQ(setUp->size(), 2u);
}

// The ids a run makes itself take the set-up's next numbers in a fixed order: the income cash
// pool, then the dividend cash of each stock holding in the holdings' order, once per id. A run
// numbered from that set-up then numbers none of them again; one numbered apart numbers them as
// it meets them.
TEST(EntityHandlesTest, TheSetUpNumbersTheEntitiesARunMakesAfterItsOwnInAFixedOrder) {
  auto setUp = std::make_shared<SetUpEntityHandles>();
  setUp->add(stock("ira_stock_0"));
  setUp->add(std::make_shared<BasicEntity>(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::quarterly)));
  setUp->add(std::make_shared<BasicEntity>(BasicEntity::cash("bank_cash", "Cash", 100)));
  setUp->add(stock("brokerage_stock_0"));
  setUp->add(stock("ira_stock_0"));  // another entity of an id already numbered
  setUp->addRunMadeIds();

  ASSERT_EQ(setUp->size(), 7u);
  EXPECT_EQ(setUp->incomeCashPool(), 4u);
  EXPECT_EQ(setUp->id(4), "income_pool");
  EXPECT_EQ(setUp->dividendCashOf(0), 5u);
  EXPECT_EQ(setUp->id(5), "ira_stock_0_cash_from_dividend");
  EXPECT_EQ(setUp->dividendCashOf(3), 6u);
  EXPECT_EQ(setUp->id(6), "brokerage_stock_0_cash_from_dividend");
  for (const EntityHandle notStock : {1u, 2u, 4u, 5u, 40u}) EXPECT_EQ(setUp->dividendCashOf(notStock), std::nullopt);

  EntityHandles run(setUp);
  EXPECT_EQ(run.findIncomeCashPool(), 4u);
  EXPECT_EQ(run.incomeCashPool(), 4u);
  EXPECT_EQ(run.dividendCash(3, "brokerage_stock_0_cash_from_dividend"), 6u);
  // A holding the set-up did not number pays into cash the run numbers.
  EXPECT_EQ(run.dividendCash(1, "ira_bond_1_cash_from_dividend"), 7u);
  EXPECT_EQ(run.size(), 8u);

  EntityHandles apart;
  EXPECT_EQ(apart.findIncomeCashPool(), std::nullopt);
  EXPECT_EQ(apart.dividendCash(0, "ira_stock_0_cash_from_dividend"), 0u);
  EXPECT_EQ(apart.incomeCashPool(), 1u);
  EXPECT_EQ(apart.findIncomeCashPool(), 1u);
  EXPECT_EQ(apart.id(1), "income_pool");
}

}  // namespace
}  // namespace kestrova::engine
