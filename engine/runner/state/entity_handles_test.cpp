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
  const EntityHandle first = handles.addId(id);
  const char* buffer = id.data();
  id.back() = '2';
  ASSERT_EQ(id.data(), buffer);
  EXPECT_EQ(handles.find(id), std::nullopt);
  const EntityHandle second = handles.addId(id);
  EXPECT_NE(second, first);
  EXPECT_EQ(handles.id(second), "brokerage_stock_holding_2");
  id.back() = '1';
  EXPECT_EQ(handles.find(id), first);
  EXPECT_EQ(handles.addId(id), first);

  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("holding_number_" + std::to_string(i));
  const std::string* firstId = &handles.id(first);
  for (const std::string& each : many) handles.addId(each);
  for (size_t i = 0; i < many.size(); ++i) {
    EXPECT_EQ(handles.addId(many[i]), i + 2);
    EXPECT_EQ(handles.find(many[i]), i + 2);
  }
  EXPECT_EQ(handles.size(), many.size() + 2);
  // Ids stay where they are while others are numbered: lists of a run point to them.
  EXPECT_EQ(&handles.id(first), firstId);
}

// A numbering knows an entity it was given by its address and any other by its id; looking up
// an id it never numbered finds nothing, and asking for its number is an error, not a new number.
TEST(EntityHandlesTest, AnIdTheNumberingNeverMetHasNoNumber) {
  EntityHandles handles;
  const EntityPtr checking = stock("checking_cash");
  const EntityPtr fund = stock("fund_stock");
  EXPECT_EQ(handles.add(checking), 0u);
  EXPECT_EQ(handles.add(fund), 1u);
  const EntityPtr sameId = stock("checking_cash");
  EXPECT_EQ(handles.add(sameId), 0u);  // a second entity of a numbered id keeps the number
  ASSERT_EQ(handles.size(), 2u);

  EXPECT_EQ(handles.findEntity(fund.get()), 1u);
  EXPECT_EQ(handles.findEntity(stock("fund_stock").get()), std::nullopt);
  EXPECT_EQ(handles.require("fund_stock"), 1u);
  EXPECT_EQ(handles.setUpHandleOf("fund_stock"), (SetUpHandle{.setUp = &handles, .handle = 1}));
  EXPECT_EQ(handles.setUpHandleOf("payout_cash"), SetUpHandle{});
  try {
    static_cast<void>(handles.require("payout_cash"));
    FAIL() << "expected UnnumberedEntityError";
  } catch (const UnnumberedEntityError& error) {
    EXPECT_STREQ(error.what(), "The run's set-up gave no number to the entity id payout_cash");
  }
  EXPECT_EQ(handles.find("payout_cash"), std::nullopt);
  EXPECT_EQ(handles.size(), 2u);
}

// The ids a run makes itself take the set-up's next numbers in a fixed order: the income cash
// pool, then the dividend cash of each stock holding in the holdings' order, once per id. A
// holding without a dividend cash number, and a numbering without a pool, have none to give.
TEST(EntityHandlesTest, TheSetUpNumbersTheEntitiesARunMakesAfterItsOwnInAFixedOrder) {
  EntityHandles setUp;
  setUp.add(stock("ira_stock_0"));
  setUp.add(std::make_shared<BasicEntity>(BasicEntity::bond("ira_bond_1", "Bond", 100, Frequency::quarterly)));
  setUp.add(std::make_shared<BasicEntity>(BasicEntity::cash("bank_cash", "Cash", 100)));
  setUp.add(stock("brokerage_stock_0"));
  setUp.add(stock("ira_stock_0"));  // another entity of an id already numbered
  setUp.addRunMadeIds();

  ASSERT_EQ(setUp.size(), 7u);
  EXPECT_EQ(setUp.incomeCashPool(), 4u);
  EXPECT_EQ(setUp.findIncomeCashPool(), 4u);
  EXPECT_EQ(setUp.id(4), "income_pool");
  EXPECT_EQ(setUp.dividendCashOf(0), 5u);
  EXPECT_EQ(setUp.id(5), "ira_stock_0_cash_from_dividend");
  EXPECT_EQ(setUp.dividendCashOf(3), 6u);
  EXPECT_EQ(setUp.id(6), "brokerage_stock_0_cash_from_dividend");
  for (const EntityHandle notStock : {1u, 2u, 4u, 5u}) {
    SCOPED_TRACE(notStock);
    EXPECT_THROW(static_cast<void>(setUp.dividendCashOf(notStock)), UnnumberedEntityError);
  }
  EXPECT_EQ(setUp.size(), 7u);

  EntityHandles apart;
  EXPECT_EQ(apart.findIncomeCashPool(), std::nullopt);
  EXPECT_THROW(static_cast<void>(apart.incomeCashPool()), UnnumberedEntityError);
  // A fixture's numbering numbers the pool as any other id.
  apart.addId("checking_cash");
  EXPECT_EQ(apart.addId("income_pool"), 1u);
  EXPECT_EQ(apart.incomeCashPool(), 1u);
}

}  // namespace
}  // namespace kestrova::engine
