#include "engine/runner/holding_handles.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runner/handle_slots.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

TEST(HoldingHandlesTest, AnIdKeepsItsHandleWhileItsValueComesAndGoes) {
  HandleSlots<double> slots;
  slots["a"] = 1;
  slots["b"] = 2;
  const HoldingHandle b = *slots.table().find("b");

  EXPECT_TRUE(slots.erase("a"));
  EXPECT_FALSE(slots.erase("a"));
  EXPECT_EQ(slots.size(), 1u);
  EXPECT_FALSE(slots.contains("a"));
  slots.emplace("c", 3);
  slots.emplace("c", 30);  // only where there is none
  slots.insert_or_assign("a", 4);

  EXPECT_EQ(*slots.table().find("b"), b);
  EXPECT_EQ(*slots.find(b), 2);
  EXPECT_EQ(slots.at("c"), 3);
  EXPECT_EQ(slots.at("a"), 4);
  EXPECT_THROW(static_cast<void>(slots.at("missing")), std::out_of_range);
  std::vector<std::pair<std::string, double>> entries;
  for (const auto& [id, value] : std::as_const(slots)) entries.emplace_back(id, value);
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, double>>{{"a", 4}, {"b", 2}, {"c", 3}}));
}

// A copy numbers its ids by the same table, so a handle taken in one answers in the other, while
// equality goes by id, whichever tables two maps use.
TEST(HoldingHandlesTest, CopiesShareTheTableAndCompareById) {
  HandleSlots<int> run;
  run["x"] = 1;
  HandleSlots<int> copy = run;
  const HoldingHandle y = copy.table().intern("y");
  copy[y] = 2;
  EXPECT_EQ(run.table().find("y"), y);
  EXPECT_EQ(run.find(y), nullptr);
  EXPECT_NE(run, copy);

  HandleSlots<int> elsewhere;
  elsewhere["y"] = 2;
  elsewhere["x"] = 1;
  EXPECT_EQ(copy, elsewhere);
  EXPECT_EQ(elsewhere, copy);
  elsewhere["x"] = 5;
  EXPECT_NE(copy, elsewhere);

  copy.reset(elsewhere.sharedTable());
  EXPECT_TRUE(copy.empty());
  copy["x"] = 5;
  EXPECT_EQ(copy.table().find("x"), elsewhere.table().find("x"));
}

// Look-ups remember ids by where their characters lie, so a buffer that now holds another id,
// and more ids than remembered places, must still be answered by what the id says.
TEST(HoldingHandlesTest, AnIdIsAnsweredByWhatItSaysWhereverItLies) {
  HoldingHandles handles;
  EXPECT_EQ(handles.find("nothing_yet"), std::nullopt);
  std::string id = "brokerage_stock_holding_1";  // too long to sit inside the string
  const HoldingHandle first = handles.intern(id);
  const char* buffer = id.data();
  id.back() = '2';
  ASSERT_EQ(id.data(), buffer);
  EXPECT_EQ(handles.find(id), std::nullopt);
  const HoldingHandle second = handles.intern(id);
  EXPECT_NE(second, first);
  EXPECT_EQ(handles.id(second), "brokerage_stock_holding_2");
  id.back() = '1';
  EXPECT_EQ(handles.find(id), first);
  EXPECT_EQ(handles.intern(id), first);
  EXPECT_EQ(handles.intern(std::string("brokerage_stock_holding_2")), second);

  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("holding_number_" + std::to_string(i));
  for (const std::string& each : many) handles.intern(each);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < many.size(); ++i) {
      EXPECT_EQ(handles.intern(many[i]), i + 2);
      EXPECT_EQ(handles.find(many[i]), i + 2);
    }
  }
  EXPECT_EQ(handles.size(), many.size() + 2);
}

// More entities than the table remembers by address, some sharing an id: each answers with its
// id's handle however their addresses hash.
TEST(HoldingHandlesTest, ManyEntitiesAnswerByTheirIds) {
  HoldingHandles handles;
  std::vector<EntityPtr> entities;
  for (int i = 0; i < 300; ++i) {
    entities.push_back(std::make_shared<BasicEntity>(BasicEntity::cash("cash_" + std::to_string(i % 150), "Cash", 1)));
  }
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < entities.size(); ++i) EXPECT_EQ(handles.ofEntity(entities[i]), i % 150);
  }
  EXPECT_EQ(handles.size(), 150u);
}

// Storage in which two entities live one after the other, so that the second takes the first's
// address, as a new entity may once an old one is freed.
struct ReusedStorage {
  alignas(BasicEntity) std::byte bytes[sizeof(BasicEntity)];

  EntityPtr make(BasicEntity entity) {
    return EntityPtr(new (bytes) BasicEntity(std::move(entity)), [](const Entity* dead) { dead->~Entity(); });
  }
};

TEST(HoldingHandlesTest, AnEntityIsKnownByItsAddressOnlyWhileItLives) {
  HoldingHandles handles;
  const HoldingHandle other = handles.intern("other_cash");
  ReusedStorage storage;
  EntityPtr first = storage.make(BasicEntity::stock("first_stock", "First", 100, Frequency::monthly));
  const HoldingHandle firstHandle = handles.ofEntity(first);
  EXPECT_EQ(handles.ofEntity(first), firstHandle);
  EXPECT_EQ(handles.id(firstHandle), "first_stock");

  first.reset();
  const EntityPtr second = storage.make(BasicEntity::cash("other_cash", "Other", 5));
  // A table that trusted the address would answer with the first stock's handle.
  EXPECT_EQ(handles.ofEntity(second), other);
  EXPECT_EQ(handles.ofEntity(second), other);

  // Another entity of the first id gets the first id's handle, wherever it lives.
  const EntityPtr again =
      std::make_shared<BasicEntity>(BasicEntity::stock("first_stock", "First", 7, Frequency::monthly));
  EXPECT_EQ(handles.ofEntity(again), firstHandle);
  EXPECT_EQ(handles.size(), 2u);
}

}  // namespace
}  // namespace kestrova::engine
