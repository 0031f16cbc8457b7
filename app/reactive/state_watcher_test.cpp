/*
 * Drives StateWatcher through a ProviderContainer: a test publishes with a notifier, runs the
 * queued turns, and then checks how many times changed() was emitted. The signal handlers capture
 * local counters by reference. Each watcher is declared after its container, so it is gone, and
 * its subscription cancelled, before the container is destroyed.
 */
#include "app/reactive/state_watcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/reactive/reactive_test_support.h"

namespace kestrova::app::reactive {
namespace {

class CounterNotifier : public Notifier<int> {
 public:
  int build(Ref&) override { return 0; }
  void increment() { setState(state() + 1); }
};

const NotifierProvider<CounterNotifier> counterProvider("counterProvider");

TEST(StateWatcherTest, EmitsChangedAtEveryPublicationAndStopsWhenDestroyed) {
  int disposals = 0;
  const Provider<int> doubledProvider("doubledProvider", [&](Ref& ref) {
    // Counts ended builds: the rebuild after the first increment makes it 1, the disposal of the
    // unwatched node makes it 2.
    ref.onDispose([&] { ++disposals; });
    return ref.watch(counterProvider) * 2;
  });
  ProviderContainer container;
  int changes = 0;
  auto watcher = std::make_unique<StateWatcher>(container, doubledProvider);
  QObject::connect(watcher.get(), &StateWatcher::changed, [&] { ++changes; });

  container.notifier(counterProvider)->increment();
  testing::runQueuedTurns();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(container.read(doubledProvider), 2);
  EXPECT_EQ(disposals, 1) << "the rebuild ended the first build";

  watcher.reset();
  container.notifier(counterProvider)->increment();
  testing::runQueuedTurns();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(disposals, 2) << "without its watcher the node was disposed";
}

// Every publication of it is news to the container: the value has no ==.
struct Household {
  std::string name;
  int members = 0;
  bool ranOut = false;
};

class HouseholdNotifier : public Notifier<Household> {
 public:
  Household build(Ref&) override { return {"Lee", 2}; }
  void set(Household household) { setState(std::move(household)); }
};

const NotifierProvider<HouseholdNotifier> householdProvider("householdProvider");

TEST(StateWatcherTest, EmitsOnlyWhenWhatItSelectsChanges) {
  struct Case {
    const char* label;
    Household next;
    int expectedChanges;
  };
  const Case cases[] = {
      {"the same household again", {"Lee", 2}, 0},
      {"a field it does not select", {"Park", 2}, 0},
      {"the selected field", {"Lee", 3}, 1},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    // A new container for each case, so every case starts from {"Lee", 2} and no state carries
    // over.
    ProviderContainer container;
    // Household has no ==, so the constructor without a selector would not accept this provider,
    // but the selected int compares. Going from 2 to 3 members emits; "Park" with 2 members
    // selects 2 again and does not.
    StateWatcher watcher(container, householdProvider, [](const Household& household) { return household.members; });
    int changes = 0;
    QObject::connect(&watcher, &StateWatcher::changed, [&] { ++changes; });

    container.notifier(householdProvider)->set(testCase.next);
    testing::runQueuedTurns();
    EXPECT_EQ(changes, testCase.expectedChanges);
  }
}

// A failed build is a change, and so is the first value after it, even the one from before.
TEST(StateWatcherTest, AFailureAndTheRecoveryFromItAreChanges) {
  const Provider<int> membersProvider("membersProvider", [](Ref& ref) {
    const Household household = ref.watch(householdProvider);
    if (household.ranOut) throw std::runtime_error("no household");
    return household.members;
  });
  ProviderContainer container;
  StateWatcher watcher(container, membersProvider);
  int changes = 0;
  QObject::connect(&watcher, &StateWatcher::changed, [&] { ++changes; });

  container.notifier(householdProvider)->set({"Lee", 2, true});
  testing::runQueuedTurns();
  EXPECT_EQ(changes, 1);
  // The failure left the watcher with no last selection, so 2 counts as a change although 2 was
  // also selected before the failure.
  container.notifier(householdProvider)->set({"Lee", 2});
  testing::runQueuedTurns();
  EXPECT_EQ(changes, 2);
  // The provider gives 2 again, equal to the last selection, so the count stays at 2.
  container.notifier(householdProvider)->set({"Park", 2});
  testing::runQueuedTurns();
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace kestrova::app::reactive
