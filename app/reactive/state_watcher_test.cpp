#include "app/reactive/state_watcher.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace kestrova::app::reactive
