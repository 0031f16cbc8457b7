#include "engine/base/thread_local_until_exit.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrova::engine {
namespace {

struct Counter {
  int value = 0;
};
struct OtherUser {};

// Made on a thread before the thread's counter, so destroyed after it: what it sees then is what
// a destructor that hands storage back at thread exit sees.
struct AskAtExit {
  bool* sawNone;
  ~AskAtExit() { *sawNone = threadLocalUntilExit<Counter>() == nullptr; }
};

TEST(ThreadLocalUntilExitTest, EachThreadAndEachTagHasItsOwnAndNoneIsLeftAtExit) {
  threadLocalUntilExit<Counter>()->value = 7;
  bool sawNone = false;
  int otherThreadsFirstValue = -1;
  std::thread([&] {
    thread_local AskAtExit probe{&sawNone};
    otherThreadsFirstValue = threadLocalUntilExit<Counter>()->value;
    threadLocalUntilExit<Counter>()->value = 3;
  }).join();
  EXPECT_EQ(otherThreadsFirstValue, 0);
  EXPECT_TRUE(sawNone);
  EXPECT_EQ(threadLocalUntilExit<Counter>()->value, 7);
  EXPECT_EQ((threadLocalUntilExit<Counter, OtherUser>()->value), 0);
  EXPECT_EQ(threadLocalUntilExit<Counter>(), threadLocalUntilExit<Counter>());
}

}  // namespace
}  // namespace kestrova::engine
