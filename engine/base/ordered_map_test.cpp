#include "engine/base/ordered_map.h"

#include <string>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(OrderedMapTest, KeepsInsertionOrderWhenValuesAreReplacedAndKeysRemoved) {
  OrderedMap<std::string, int> map;
  map["b"] = 1;
  map["a"] = 2;
  map["c"] = 3;
  map.insertOrAssign("b", 10);
  EXPECT_EQ(map.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(map.at("b"), 10);

  EXPECT_TRUE(map.erase("b"));
  EXPECT_FALSE(map.erase("missing"));
  map["d"] = 4;
  EXPECT_EQ(map.keys(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(*map.find("c"), 3);  // the index follows the shifted entries
  EXPECT_EQ(map.find("b"), nullptr);
  EXPECT_THROW(map.at("b"), ArgumentError);
}

}  // namespace
}  // namespace kestrova::engine
