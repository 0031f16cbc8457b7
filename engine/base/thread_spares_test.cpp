/*
 * Checks that spares come back last first with their storage, that the capacity bounds them, and
 * that each thread has its own.
 */
#include "engine/base/thread_spares.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kestrova::engine {
namespace {

// Each test uses its own type so that no test sees another's spares.
template <int Tag>
struct Kept {
  std::vector<int> grown;
};

TEST(ThreadSparesTest, GivesBackWhatWasKeptLastFirstWithItsStorage) {
  using Spares = ThreadSpares<Kept<1>, 4>;
  EXPECT_EQ(Spares::take(), nullptr);
  auto first = std::make_unique<Kept<1>>();
  auto second = std::make_unique<Kept<1>>();
  second->grown.reserve(100);
  // Addresses are noted before the moves below leave both pointers null.
  const Kept<1>* firstAddress = first.get();
  const Kept<1>* secondAddress = second.get();
  Spares::giveBack(std::move(first));
  Spares::giveBack(std::move(second));

  // Held to the end of the test, so its address stays taken while the next spare is checked.
  const std::unique_ptr<Kept<1>> takenSecond = Spares::take();
  EXPECT_EQ(takenSecond.get(), secondAddress);
  EXPECT_GE(takenSecond->grown.capacity(), 100u);
  EXPECT_EQ(Spares::take().get(), firstAddress);
  EXPECT_EQ(Spares::take(), nullptr);
}

TEST(ThreadSparesTest, KeepsNoMoreThanItsCapacity) {
  using Spares = ThreadSpares<Kept<2>, 2>;
  for (int i = 0; i < 3; ++i) {
    // Room is left before the first and second give-back but not before the third, whose object is
    // freed instead of kept.
    EXPECT_EQ(Spares::hasRoom(), i < 2);
    Spares::giveBack(std::make_unique<Kept<2>>());
  }
  int taken = 0;
  while (Spares::take()) ++taken;
  EXPECT_EQ(taken, 2);
  EXPECT_TRUE(Spares::hasRoom());
}

TEST(ThreadSparesTest, AnotherThreadDoesNotSeeThisThreadsSpares) {
  using Spares = ThreadSpares<Kept<3>, 4>;
  Spares::giveBack(std::make_unique<Kept<3>>());
  bool otherThreadTookOne = true;
  // The other thread starts with an empty list of its own, so it gets null although a spare is
  // kept here.
  std::thread other([&] { otherThreadTookOne = Spares::take() != nullptr; });
  other.join();
  EXPECT_FALSE(otherThreadTookOne);
  EXPECT_NE(Spares::take(), nullptr);
}

}  // namespace
}  // namespace kestrova::engine
