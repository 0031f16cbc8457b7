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

}  // namespace
}  // namespace kestrova::engine
