/*
 * Checks that each awaiter of a completer gets the full first value, whether it asked before or
 * after completion.
 */
#include "app/workers/completer.h"

#include <gtest/gtest.h>

#include <string>

#include "app/workers/worker_test_support.h"

namespace kestrova::app::workers {
namespace {

using testing::waitUntilEnded;

TEST(CompleterTest, EveryAwaiterGetsTheWholeValueBeforeAndAfterCompletion) {
  Completer<std::string> completer;
  QCoro::Task<std::string> early = completer.future();
  QCoro::Task<std::string> alsoEarly = completer.future();
  // 64 characters do not fit a string's usual inline buffer, so a value moved out for one awaiter
  // would show up as missing for the next.
  completer.complete(std::string(64, 'x'));
  completer.complete("ignored: the first completion wins");

  EXPECT_EQ(waitUntilEnded(std::move(early)).value, std::string(64, 'x'));
  EXPECT_EQ(waitUntilEnded(std::move(alsoEarly)).value, std::string(64, 'x'));
  EXPECT_EQ(waitUntilEnded(completer.future()).value, std::string(64, 'x')) << "awaited after completion";
  EXPECT_EQ(waitUntilEnded(completer.future()).value, std::string(64, 'x')) << "and once more";
}

}  // namespace
}  // namespace kestrova::app::workers
