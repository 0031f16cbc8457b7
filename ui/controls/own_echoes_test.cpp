/*
 * Checks which emitted values OwnEchoes still recognises after an echo, after overflow and after
 * forget. Shared pointers show that identity counts, not content.
 */
#include "ui/controls/own_echoes.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrova::ui {
namespace {

TEST(OwnEchoesTest, AnEchoForgetsItselfAndWhatWentOutBeforeItButNotWhatCameAfter) {
  const auto first = std::make_shared<const int>(1);
  const auto second = std::make_shared<const int>(2);
  const auto third = std::make_shared<const int>(3);
  OwnEchoes<std::shared_ptr<const int>> echoes;
  echoes.emitted(first);
  echoes.emitted(second);
  echoes.emitted(third);

  // The echo of the second drops the first along with it and leaves the third waiting.
  EXPECT_TRUE(echoes.isOwnEcho(second));
  EXPECT_FALSE(echoes.settled());
  // Superseded by the echo of a newer one.
  EXPECT_FALSE(echoes.isOwnEcho(first));
  // Another object of equal content is not its own.
  EXPECT_FALSE(echoes.isOwnEcho(std::make_shared<const int>(3)));
  EXPECT_TRUE(echoes.isOwnEcho(third));
  EXPECT_TRUE(echoes.settled());
  // An echo is recognised once; the same value coming again counts as foreign.
  EXPECT_FALSE(echoes.isOwnEcho(third));
}

TEST(OwnEchoesTest, AHostThatNeverAnswersKeepsOnlyTheNewestValues) {
  OwnEchoes<int> echoes;
  // With a limit of 64, the values 936 to 999 are left.
  for (int value = 0; value < 1000; ++value) echoes.emitted(value);
  EXPECT_FALSE(echoes.isOwnEcho(0));
  EXPECT_TRUE(echoes.isOwnEcho(999));
  echoes.emitted(5);
  echoes.forget();
  EXPECT_FALSE(echoes.isOwnEcho(5));
}

}  // namespace
}  // namespace kestrova::ui
