#include "engine/runner/state/handle_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova::engine {
namespace {

// Each handle is kept once at the place it was first entered; a cleared set forgets them all, so
// entering them again orders them anew.
TEST(HandleSetTest, KeepsEachHandleOnceInTheOrderFirstEntered) {
  struct Case {
    std::vector<EntityHandle> entered;
    std::vector<EntityHandle> inOrder;
  };
  const Case cases[] = {
      {{}, {}},
      {{7, 2, 7, 0, 2}, {7, 2, 0}},
      {{0, 0, 0}, {0}},
      {{300, 1}, {300, 1}},
  };
  for (const Case& c : cases) {
    HandleSet set;
    for (const EntityHandle handle : c.entered) set.insert(handle);
    EXPECT_EQ(set.inOrder(), c.inOrder);
    EXPECT_EQ(set.size(), c.inOrder.size());
    for (const EntityHandle handle : c.inOrder) EXPECT_TRUE(set.contains(handle));
    EXPECT_FALSE(set.contains(5));
    EXPECT_FALSE(set.contains(1000));
  }

  HandleSet set;
  EXPECT_TRUE(set.insert(4));
  EXPECT_TRUE(set.insert(1));
  EXPECT_FALSE(set.insert(4));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(4));
  EXPECT_TRUE(set.insert(1));
  EXPECT_TRUE(set.insert(4));
  EXPECT_EQ(set.inOrder(), (std::vector<EntityHandle>{1, 4}));
}

}  // namespace
}  // namespace kestrova::engine
