#include "engine/base/ordered_map.h"

#include <string>
#include <string_view>
#include <vector>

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

// A revision names a key set: what changes the keys gives a new one, nothing else does, and no
// two maps that came apart share one.
TEST(OrderedMapTest, KeyRevisionChangesWithTheKeysAlone) {
  OrderedMap<std::string, int> map;
  EXPECT_EQ(map.keyRevision(), 0u);
  map["a"] = 1;
  map["b"] = 2;
  const uint64_t twoKeys = map.keyRevision();
  EXPECT_NE(twoKeys, 0u);

  map["a"] = 5;
  map.insertOrAssign("b", 6);
  EXPECT_FALSE(map.erase("missing"));
  EXPECT_EQ(*map.find("a"), 5);
  EXPECT_EQ(map.keyRevision(), twoKeys);

  OrderedMap<std::string, int> copy = map;
  EXPECT_EQ(copy.keyRevision(), twoKeys);
  // The same number of keys, other keys: erasing one key and adding another.
  copy.erase("a");
  copy["c"] = 3;
  EXPECT_EQ(copy.size(), map.size());
  EXPECT_NE(copy.keyRevision(), twoKeys);
  // The original and the copy each add a key of their own.
  const uint64_t copyRevision = copy.keyRevision();
  map["d"] = 4;
  copy["d"] = 4;
  EXPECT_NE(map.keyRevision(), copy.keyRevision());
  EXPECT_NE(map.keyRevision(), copyRevision);

  OrderedMap<std::string, int> moved = std::move(copy);
  EXPECT_NE(moved.keyRevision(), 0u);
  // A moved-from map holds no keys, like every map of revision 0.
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy.keyRevision(), 0u);
  moved.clear();
  EXPECT_EQ(moved.keyRevision(), 0u);
}

// Small maps find keys by scanning and larger ones by an index; a map that grows past the
// switch and shrinks below it again, erasing from the front, the middle and the back, must
// find every key it holds at its place and none it lost.
TEST(OrderedMapTest, FindsEveryKeyAtItsPlaceAsTheMapGrowsAndShrinksAcrossSizes) {
  constexpr int keyCount = 20;
  OrderedMap<std::string, int> map;
  std::vector<std::string> expected;
  const auto holdsExactly = [&map](const std::vector<std::string>& keys) {
    ASSERT_EQ(map.keys(), keys);
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(map.find(keys[i]), &map.begin()[static_cast<std::ptrdiff_t>(i)].second) << keys[i];
      EXPECT_EQ(*map.find(keys[i]), std::stoi(keys[i].substr(1))) << keys[i];
    }
  };
  for (int i = 0; i < keyCount; ++i) {
    map["k" + std::to_string(i)] = i;
    expected.push_back("k" + std::to_string(i));
    holdsExactly(expected);
    EXPECT_FALSE(map.contains("k" + std::to_string(i + 1)));
  }
  // Front, back and middle in turn, down to nothing.
  for (int turn = 0; !expected.empty(); ++turn) {
    const size_t at = turn % 3 == 0 ? 0 : turn % 3 == 1 ? expected.size() - 1 : expected.size() / 2;
    const std::string gone = expected[at];
    EXPECT_TRUE(map.erase(gone));
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_FALSE(map.contains(gone));
    EXPECT_FALSE(map.erase(gone));
    holdsExactly(expected);
  }
  // Refilled after emptying: the keys come back in their new order.
  for (int i = keyCount - 1; i >= 0; --i) map["k" + std::to_string(i)] = i;
  std::vector<std::string> reversed;
  for (int i = keyCount - 1; i >= 0; --i) reversed.push_back("k" + std::to_string(i));
  holdsExactly(reversed);
}

// A view looks up as its key does on either side of the switch to the index, and adding by a view
// appends the key; the views point into a buffer of their own, so a look-up that compared
// addresses or kept the view would miss.
TEST(OrderedMapTest, FindsAndAddsByAViewOfTheKeyBothScannedAndIndexed) {
  for (const int keyCount : {1, 8, 9, 20}) {
    SCOPED_TRACE(keyCount);
    OrderedMap<std::string, int> map;
    for (int i = 0; i < keyCount; ++i) map["k" + std::to_string(i)] = i;
    for (int i = 0; i < keyCount; ++i) {
      const std::string text = "k" + std::to_string(i);
      const std::string_view view = text;
      ASSERT_EQ(map.find(view), map.find(text));
      EXPECT_TRUE(map.contains(view));
    }
    std::string added = "added";
    const std::string_view addedView = added;
    EXPECT_FALSE(map.contains(addedView));
    EXPECT_EQ(map.find(addedView), nullptr);
    map[addedView] = -1;
    added = "other";  // the map holds a key of its own
    EXPECT_EQ(map.keys().back(), "added");
    EXPECT_EQ(map.at("added"), -1);
    EXPECT_EQ(map.size(), static_cast<size_t>(keyCount) + 1);
    map[std::string_view("added")] += 5;
    EXPECT_EQ(map.at("added"), 4);
    EXPECT_EQ(map.size(), static_cast<size_t>(keyCount) + 1);
  }
}

// A copy has an index of its own: changing the copy leaves the original finding every key at its
// place, and the other way round.
TEST(OrderedMapTest, CopiesAreIndependentOnBothSidesOfTheIndex) {
  for (const int keyCount : {3, 12}) {
    SCOPED_TRACE(keyCount);
    OrderedMap<std::string, int> original;
    for (int i = 0; i < keyCount; ++i) original["k" + std::to_string(i)] = i;
    OrderedMap<std::string, int> copy = original;
    copy.erase("k0");
    copy["new"] = 100;
    OrderedMap<std::string, int> assigned;
    assigned["old"] = 1;
    assigned = original;
    original.erase("k1");

    EXPECT_EQ(*copy.find("k1"), 1);
    EXPECT_EQ(copy.find("k0"), nullptr);
    EXPECT_EQ(original.find("new"), nullptr);
    EXPECT_EQ(*original.find("k0"), 0);
    EXPECT_EQ(original.find("k1"), nullptr);
    EXPECT_EQ(assigned.find("old"), nullptr);
    EXPECT_EQ(*assigned.find("k1"), 1);
    for (int i = 2; i < keyCount; ++i) {
      const std::string key = "k" + std::to_string(i);
      EXPECT_EQ(*original.find(key), i) << key;
      EXPECT_EQ(*copy.find(key), i) << key;
      EXPECT_EQ(*assigned.find(key), i) << key;
      EXPECT_EQ(copy.find(key), &copy.begin()[i - 1].second) << key;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
