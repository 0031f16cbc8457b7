/*
 * Exercises asynchronous providers through a container: how loads settle, how dependants wait for
 * them, and what becomes of builds that are replaced, disposed or caught in a cycle. Gates hold a
 * build until the test lets it settle, while rebuilds and disposals stay queued until the test
 * runs the event loop's turns. A gated reload therefore takes three steps: invalidate, run the
 * queued turns, then open the gate that the new build has made. Objects that a build captures are
 * declared before the container, so that they outlive its nodes.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"

namespace kestrova::app::reactive {

// Outside the anonymous namespace: GCC 12 warns about coroutine frames holding values of
// types with internal linkage.
struct Settings {
  std::string theme;
  int householdSize = 0;
};

namespace {

using testing::Gate;
using testing::runQueuedTurns;
using testing::waitForOutcome;

std::string describe(const AsyncValue<int>& value) {
  return value.when([](int data) { return "data " + std::to_string(data); },
                    [](std::exception_ptr, const std::string& context) { return "error in " + context; },
                    [&] { return value.hasValue() ? "loading after " + std::to_string(value.value()) : "loading"; });
}

// Each build waits at its own gate, so the test settles builds in any order.
struct GatedBuilds {
  // Held by pointer because a suspended build keeps a reference to its gate, and the vector moves
  // its elements when it grows.
  std::vector<std::unique_ptr<Gate<int>>> gates;
  std::vector<bool> livenessAfterWait;

  QCoro::Task<int> build(Ref& ref) {
    // Runs before the first suspension, so gates[n] exists as soon as build n has started and
    // belongs to that build.
    gates.push_back(std::make_unique<Gate<int>>());
    auto& gate = *gates.back();
    const int value = co_await gate.wait();
    livenessAfterWait.push_back(ref.isLive());
    co_return value;
  }
};

TEST(AsyncProviderTest, AFutureProviderIsLoadingUntilItsBuildSettlesThenHoldsDataOrError) {
  GatedBuilds builds;
  const FutureProvider<int> runProvider("runProvider", [&](Ref& ref) { return builds.build(ref); });
  const FutureProvider<int> failingProvider("failingProvider", [](Ref&) -> QCoro::Task<int> {
    throw std::runtime_error("worker failed");
    // Unreachable, but it makes the lambda a coroutine, so the exception is stored in the task
    // instead of leaving the call.
    co_return 0;
  });
  ProviderContainer container;
  std::vector<std::string> seen;
  const auto subscription =
      container.listen(runProvider, [&](const auto&, const auto& next) { seen.push_back(describe(next)); });
  EXPECT_EQ(describe(container.read(runProvider)), "loading");

  builds.gates[0]->open(7);
  container.invalidate(runProvider);
  // The invalidation only queues the rebuild; gates[1] does not exist until this turn has run it.
  runQueuedTurns();
  builds.gates[1]->open(8);

  EXPECT_EQ(seen, (std::vector<std::string>{"data 7", "loading after 7", "data 8"}));
  EXPECT_EQ(describe(container.read(failingProvider)), "error in failingProvider");
  EXPECT_THROW(container.read(failingProvider).value(), std::runtime_error);
}

TEST(AsyncProviderTest, ASupersededBuildNeverPublishesAndSeesItselfDead) {
  GatedBuilds builds;
  const FutureProvider<int> runProvider("runProvider", [&](Ref& ref) { return builds.build(ref); });
  ProviderContainer container;
  std::vector<std::string> seen;
  const auto subscription =
      container.listen(runProvider, [&](const auto&, const auto& next) { seen.push_back(describe(next)); });
  // The first build still waits at gates[0] when this replaces it. There is no earlier value to
  // keep, so the new load shows as plain loading.
  container.invalidate(runProvider);
  runQueuedTurns();
  ASSERT_EQ(builds.gates.size(), 2u);

  builds.gates[1]->open(2);
  // The old build is let go last, so its 1 would overwrite the 2 if it were published. Its
  // coroutine still runs to the end and adds the false checked below.
  builds.gates[0]->open(1);

  EXPECT_EQ(seen, (std::vector<std::string>{"loading", "data 2"}));
  EXPECT_EQ(builds.livenessAfterWait, (std::vector<bool>{true, false}));
  EXPECT_EQ(describe(container.read(runProvider)), "data 2");
}

TEST(AsyncProviderTest, ABuildWhoseNodeWasDisposedMeanwhileIsDroppedAndItsRefRefusesUse) {
  Gate<int> gate;
  bool refused = false;
  const FutureProvider<int> runProvider("runProvider", [&](Ref& ref) -> QCoro::Task<int> {
    const int value = co_await gate.wait();
    try {
      // By the time the first wait ends the node is disposed, and the Ref answers with a
      // StateError. A build that uses its Ref after a wait has to expect this.
      ref.keepAlive();
    } catch (const engine::StateError&) {
      refused = true;
    }
    co_return value;
  });
  ProviderContainer container;
  {
    const auto passing = container.listen(runProvider, [](const auto&, const auto&) {});
  }
  // Ending the last subscription only queues a disposal check; the node goes in this turn.
  runQueuedTurns();

  gate.open(5);

  EXPECT_TRUE(refused);
  EXPECT_EQ(describe(container.read(runProvider)), "loading") << "a new node, not the dropped result";
  gate.open(6);  // lets the new node's build end
}

TEST(AsyncProviderTest, WatchFutureWaitsForTheValueAndRebuildsWhenANewLoadStarts) {
  GatedBuilds settings;
  int dependantBuilds = 0;
  const FutureProvider<int> settingsProvider("settingsProvider", [&](Ref& ref) { return settings.build(ref); });
  const FutureProvider<int> projectionProvider("projectionProvider", [&](Ref& ref) -> QCoro::Task<int> {
    ++dependantBuilds;
    co_return co_await ref.watchFuture(settingsProvider) * 100;
  });
  ProviderContainer container;
  const auto subscription = container.listen(projectionProvider, [](const auto&, const auto&) {});

  settings.gates[0]->open(3);
  runQueuedTurns();
  EXPECT_EQ(describe(container.read(projectionProvider)), "data 300");
  EXPECT_EQ(dependantBuilds, 1) << "the awaited load settling is no reason to rebuild";

  container.invalidate(settingsProvider);
  runQueuedTurns();
  settings.gates[1]->open(4);
  // The reload rebuilt the dependant in the turn above, where it began to wait for the new load;
  // this turn would reveal a third build if settling caused one.
  runQueuedTurns();
  EXPECT_EQ(describe(container.read(projectionProvider)), "data 400");
  EXPECT_EQ(dependantBuilds, 2);
}

class SettingsNotifier : public AsyncNotifier<Settings> {
 public:
  QCoro::Task<Settings> build(Ref&) override { co_return Settings{"light", 2}; }
  void set(AsyncValue<Settings> state) { setState(std::move(state)); }
};

const AsyncNotifierProvider<SettingsNotifier> settingsProvider("settingsProvider");

TEST(AsyncProviderTest, SelectFutureRebuildsOnlyWhenASettledValueProjectsDifferently) {
  struct Case {
    const char* label;
    AsyncValue<Settings> next;
    int expectedBuilds;
  };
  // Every case starts from {light, 2}. Projecting to 2 again, or a load not yet settled, leaves
  // the dependant at one build; the projected 3 and the error each add one.
  const Case cases[] = {
      {"loading", AsyncValue<Settings>::loading(), 1},
      {"other field changed", AsyncValue<Settings>::data({"dark", 2}), 1},
      {"selected field changed", AsyncValue<Settings>::data({"light", 3}), 2},
      {"error", AsyncValue<Settings>::error(std::make_exception_ptr(std::runtime_error("locked")), "test"), 2},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    int builds = 0;
    const FutureProvider<int> sizeProvider("sizeProvider", [&](Ref& ref) -> QCoro::Task<int> {
      ++builds;
      co_return co_await ref.selectFuture(settingsProvider,
                                          [](const Settings& settings) { return settings.householdSize; });
    });
    // A fresh container per case gives settingsProvider a new notifier, so a state set in one case
    // does not reach the next.
    ProviderContainer container;
    const auto subscription = container.listen(sizeProvider, [](const auto&, const auto&) {});
    runQueuedTurns();
    ASSERT_EQ(describe(container.read(sizeProvider)), "data 2");

    container.notifier(settingsProvider)->set(testCase.next);
    runQueuedTurns();

    EXPECT_EQ(builds, testCase.expectedBuilds);
  }
}

TEST(AsyncProviderTest, ReadFutureRethrowsTheProvidersError) {
  const FutureProvider<int> failingProvider("failingProvider", [](Ref&) -> QCoro::Task<int> {
    throw std::runtime_error("locked");
    co_return 0;
  });
  ProviderContainer container;
  const auto outcome = waitForOutcome(container.readFuture(failingProvider));
  ASSERT_TRUE(outcome.hasError());
  EXPECT_THROW(outcome.value(), std::runtime_error);
}

// A per-plan list whose build loads and whose method publishes, like the plan containers.
class PlanNotesNotifier : public AsyncNotifier<std::vector<std::string>> {
 public:
  explicit PlanNotesNotifier(std::string planId) : planId_(std::move(planId)) {}

  QCoro::Task<std::vector<std::string>> build(Ref& ref) override {
    // Without this, the queued disposal check would drop a node that nobody listens to, and the
    // next read would build anew, losing the added notes.
    ref.keepAlive();
    co_return std::vector<std::string>{planId_ + ": first"};
  }

  void add(const std::string& note) {
    // Copies the list, so the published state stays untouched until setState replaces it. Before
    // the first load has settled there is no value, and value() throws.
    auto notes = state().value();
    notes.push_back(note);
    setState(AsyncValue<std::vector<std::string>>::data(std::move(notes)));
  }

 private:
  std::string planId_;
};

const Family<AsyncNotifierProvider<PlanNotesNotifier>, std::string> planNotesProvider("planNotesProvider");

TEST(AsyncProviderTest, AnAsyncNotifierFamilyMemberBuildsFromItsKeyAndPublishesThroughItsMethods) {
  ProviderContainer container;
  const auto notes = waitForOutcome(container.readFuture(planNotesProvider("p1"))).value();
  EXPECT_EQ(notes, std::vector<std::string>{"p1: first"});

  const auto notifier = container.notifier(planNotesProvider("p1"));
  notifier->add("second");

  EXPECT_EQ(container.read(planNotesProvider("p1")).value(), (std::vector<std::string>{"p1: first", "second"}));
  EXPECT_EQ(container.read(planNotesProvider("p2")).value(), std::vector<std::string>{"p2: first"});
}

TEST(AsyncProviderTest, ANotifierOfADisposedNodeIsNotLiveAndRefusesToPublish) {
  // The shared pointer keeps the notifier object alive after the container has disposed its node,
  // which is the situation a late call from a holder would meet.
  std::shared_ptr<PlanNotesNotifier> notifier;
  {
    ProviderContainer container;
    notifier = container.notifier(planNotesProvider("p1"));
    EXPECT_TRUE(notifier->isLive());
  }
  EXPECT_FALSE(notifier->isLive());
  EXPECT_THROW(notifier->add("late"), engine::StateError);
}

TEST(AsyncProviderTest, AnOverriddenNotifierReplacesTheBuild) {
  class FixedNotes : public PlanNotesNotifier {
   public:
    FixedNotes() : PlanNotesNotifier("fixed") {}
    QCoro::Task<std::vector<std::string>> build(Ref&) override { co_return std::vector<std::string>{"fake"}; }
  };
  // The override replaces the recipe for the whole family, whatever the key: its function ignores
  // p1, and the value comes from FixedNotes::build.
  ProviderContainer container(
      {planNotesProvider.overrideWith([](const std::string&) { return std::make_shared<FixedNotes>(); })});
  EXPECT_EQ(waitForOutcome(container.readFuture(planNotesProvider("p1"))).value(), std::vector<std::string>{"fake"});
}

TEST(AsyncProviderTest, AsyncProvidersThatAwaitEachOtherFailNamingTheCycleInsteadOfLoadingForEver) {
  Gate<int> gate;
  // firstProvider is declared before secondProvider and so reaches it through this pointer, which
  // is set before the listen below starts a build.
  const FutureProvider<int>* second = nullptr;
  const FutureProvider<int> firstProvider("firstProvider", [&](Ref& ref) -> QCoro::Task<int> {
    // The wait lets this build's call return before secondProvider starts, so the cycle closes
    // between two loads waiting for each other, not inside one nested build.
    co_await gate.wait();
    co_return co_await ref.watchFuture(*second) + 1;
  });
  const FutureProvider<int> secondProvider(
      "secondProvider", [&](Ref& ref) -> QCoro::Task<int> { co_return co_await ref.watchFuture(firstProvider) + 1; });
  second = &secondProvider;
  ProviderContainer container;
  const auto subscription = container.listen(firstProvider, [](const auto&, const auto&) {});

  gate.open(0);
  runQueuedTurns();

  EXPECT_EQ(describe(container.read(firstProvider)), "error in firstProvider");
  EXPECT_EQ(describe(container.read(secondProvider)), "error in secondProvider");
  try {
    container.read(firstProvider).value();
    FAIL();
  } catch (const engine::StateError& error) {
    EXPECT_STREQ(error.what(),
                 "The providers depend on each other in a cycle: firstProvider -> secondProvider -> firstProvider.");
  }
}

TEST(AsyncProviderTest, AListenerThatReadsOtherProvidersWhileABuildRunsFindsNoCycleInIt) {
  // A restore's case: everything is invalidated; the plans' build reads the settings, which
  // rebuild inside it and publish; a screen listening to the settings reads the financials,
  // which rebuild inside that and watch the plans.
  const FutureProvider<int>* financials = nullptr;
  const FutureProvider<int> settingsProvider("settingsProvider", [](Ref&) -> QCoro::Task<int> { co_return 1; });
  // Reads without watching, so news from the settings does not rebuild the plans. The values run
  // 1, then 1 + 1 = 2, then 2 * 10 = 20.
  const FutureProvider<int> plansProvider(
      "plansProvider", [&](Ref& ref) -> QCoro::Task<int> { co_return co_await ref.readFuture(settingsProvider) + 1; });
  const FutureProvider<int> financialsProvider("financialsProvider", [&](Ref& ref) -> QCoro::Task<int> {
    co_return co_await ref.watchFuture(plansProvider) * 10;
  });
  financials = &financialsProvider;
  ProviderContainer container;
  const auto plans = container.listen(plansProvider, [](const auto&, const auto&) {});
  std::vector<std::string> seenByTheScreen;
  const auto screen = container.listen(settingsProvider, [&](const auto&, const auto&) {
    seenByTheScreen.push_back(describe(container.read(*financials)));
  });
  runQueuedTurns();
  ASSERT_EQ(describe(container.read(financialsProvider)), "data 20");

  for (int restore = 0; restore < 2; ++restore) {
    // The queue keeps this order. With the plans first, their rebuild finds the settings dirty and
    // rebuilds them inside itself; the financials have no listener and wait for the screen's read.
    container.invalidate(plansProvider);
    container.invalidate(settingsProvider);
    container.invalidate(financialsProvider);
    runQueuedTurns();
    EXPECT_EQ(describe(container.read(plansProvider)), "data 2");
    EXPECT_EQ(describe(container.read(financialsProvider)), "data 20");
  }
  for (const std::string& seen : seenByTheScreen) EXPECT_NE(seen, "error in financialsProvider");
}

}  // namespace
}  // namespace kestrova::app::reactive
