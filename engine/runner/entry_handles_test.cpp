#include "engine/runner/entry_handles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr stock(const std::string& id) {
  return std::make_shared<BasicEntity>(BasicEntity::stock(id, id, 100, Frequency::quarterly));
}

// The table numbers "c" 0 and "b" 1, against the map's order a, b, c; "a" has no number.
class EntryHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"a", "b", "c"}) entities_.insertOrAssign(id, stock(id));
    table_->intern("c");
    table_->intern("b");
  }

  OrderedMap<std::string, EntityPtr> entities_;
  std::shared_ptr<HoldingHandles> table_ = std::make_shared<HoldingHandles>();
  EntryHandles handles_;
};

TEST_F(EntryHandlesTest, FollowsTheKeysOfTheMapAsTheyChange) {
  EXPECT_EQ(handles_.at(entities_, table_, 0), std::nullopt);
  EXPECT_EQ(handles_.at(entities_, table_, 1), 1u);
  EXPECT_EQ(handles_.at(entities_, table_, 2), 0u);

  // "b" and "c" move up a place; the kept handles must not answer for the old places.
  entities_.erase("a");
  EXPECT_EQ(handles_.at(entities_, table_, 0), 1u);
  EXPECT_EQ(handles_.at(entities_, table_, 1), 0u);
}

TEST_F(EntryHandlesTest, KeepsAHandleTheCallerStoresAndStartsAfreshForAnotherTable) {
  // Numbering "a" in the table does not reach the kept list; the caller that numbered it does.
  std::optional<HoldingHandle>& first = handles_.at(entities_, table_, 0);
  first = table_->intern("a");
  EXPECT_EQ(handles_.at(entities_, table_, 0), 2u);

  const auto other = std::make_shared<HoldingHandles>();
  other->intern("a");
  EXPECT_EQ(handles_.at(entities_, other, 0), 0u);
  EXPECT_EQ(handles_.at(entities_, other, 1), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
