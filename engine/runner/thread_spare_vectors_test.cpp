#include "engine/runner/thread_spare_vectors.h"

#include <cstddef>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// Each test keeps its own spares: the element type tells them apart.
template <int test>
struct Item {
  int value = 0;
};

template <int test>
using Spares = ThreadSpareVectors<Item<test>, 2, 8>;

template <int test>
std::vector<Item<test>> filled(std::size_t count) {
  return std::vector<Item<test>>(count, Item<test>{7});
}

TEST(ThreadSpareVectorsTest, TakingFindsTheStorageGivenBackLastButNoneOfItsElements) {
  using S = Spares<1>;
  S::take();  // The first take on a thread makes room for the spares.
  std::vector<Item<1>> first = filled<1>(3);
  std::vector<Item<1>> second = filled<1>(5);
  const Item<1>* firstStorage = first.data();
  const Item<1>* secondStorage = second.data();
  S::giveBack(std::move(first));
  S::giveBack(std::move(second));

  const std::vector<Item<1>> again = S::take();
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(again.data(), secondStorage);
  EXPECT_GE(again.capacity(), 5u);
  EXPECT_EQ(S::take().data(), firstStorage);
  EXPECT_EQ(S::take().capacity(), 0u);
}

TEST(ThreadSpareVectorsTest, KeepsAtMostTheLimitOfVectorsUpToTheLimitOfCapacity) {
  using S = Spares<2>;
  S::take();
  struct Case {
    const char* label;
    std::vector<std::size_t> sizes;
    // The capacities taken back afterwards, then none.
    std::vector<std::size_t> kept;
  };
  const Case cases[] = {
      {"two of eight", {8, 8}, {8, 8}},
      {"a third is freed", {1, 2, 3}, {2, 1}},
      {"nine is too many elements", {9, 4}, {4}},
      {"no storage, nothing kept", {0}, {}},
  };
  for (const Case& c : cases) {
    for (std::size_t size : c.sizes) S::giveBack(filled<2>(size));
    for (std::size_t capacity : c.kept) EXPECT_EQ(S::take().capacity(), capacity) << c.label;
    EXPECT_EQ(S::take().capacity(), 0u) << c.label;
  }
}

// A worker must never take storage another thread gave back, nor see its own taken by another.
TEST(ThreadSpareVectorsTest, SparesStayOnTheThreadThatGaveThemBack) {
  using S = Spares<3>;
  S::take();
  S::giveBack(filled<3>(4));
  std::size_t takenElsewhere = 1;
  std::thread other([&takenElsewhere] {
    S::take();
    S::giveBack(filled<3>(6));
    takenElsewhere = S::take().capacity();
  });
  other.join();
  EXPECT_EQ(takenElsewhere, 6u);
  EXPECT_EQ(S::take().capacity(), 4u);
  EXPECT_EQ(S::take().capacity(), 0u);
}

// Before a thread's first take there is no room for spares, and none is made while giving back.
TEST(ThreadSpareVectorsTest, GivingBackBeforeAnyTakeFreesTheStorage) {
  using S = Spares<4>;
  S::giveBack(filled<4>(3));
  EXPECT_EQ(S::take().capacity(), 0u);
}

}  // namespace
}  // namespace kestrova::engine
