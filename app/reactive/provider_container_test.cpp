/*
 * Checks the container's rules from the outside: which publications rebuild a watching node, when
 * invalidation and disposal take effect, and how overrides, errors and cycles show up to a reader.
 * A typical test defines providers whose lambdas count their builds, listens so that the node
 * stays, changes something through a notifier or invalidate, lets the queued work happen with
 * runQueuedTurns, and then compares the counts. The notifier providers at namespace level are
 * shared between tests, but their state lives in each test's own container, so nothing carries
 * over.
 */
#include "app/reactive/provider_container.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/reactive/reactive_test_support.h"

namespace kestrova::app::reactive {
namespace {

using testing::runQueuedTurns;

// Deliberately without operator==: repeatsHeldData then returns false, so setting the same fields
// again is still a publication. With an operator== the first test below would stay at one build
// after its first set, because that repeats the built value.
struct Household {
  std::string name;
  int members = 0;
};

// A counter notifier whose every publication is a new value, and a dependant that counts its
// builds: the fixture for what rebuilds a node.
class HouseholdNotifier : public Notifier<Household> {
 public:
  Household build(Ref&) override { return {"Lee", 2}; }
  void set(Household household) { setState(std::move(household)); }
};

const NotifierProvider<HouseholdNotifier> householdProvider("householdProvider");

// The dependant watches the whole household and uses only its member count. Listening gives build
// 1, setting Lee with 2 again gives build 2 although no field differs, and Lee with 3 gives build
// 3.
TEST(ProviderContainerTest, ADependantRebuildsAtEveryPublicationOfAWatchedProviderEvenAnEqualOne) {
  int builds = 0;
  const Provider<int> membersProvider("membersProvider", [&](Ref& ref) {
    ++builds;
    return ref.watch(householdProvider).members;
  });
  ProviderContainer container;
  // Listening makes the node and runs its first build. The handle must be held, because a node
  // without listeners is disposed on the next turn and would no longer rebuild.
  const auto subscription = container.listen(membersProvider, [](const auto&, const auto&) {});
  ASSERT_EQ(container.read(membersProvider), 2);

  container.notifier(householdProvider)->set({"Lee", 2});
  runQueuedTurns();
  EXPECT_EQ(builds, 2);

  container.notifier(householdProvider)->set({"Lee", 3});
  runQueuedTurns();
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(container.read(membersProvider), 3);
}

// The household is published in all three cases, as it has no operator==; what decides is the
// selected count. It starts at 2, so another name with 2 members leaves the dependant at its first
// build, while 4 members bring the second.
TEST(ProviderContainerTest, ASelectingDependantRebuildsOnlyWhenItsProjectionChanges) {
  struct Case {
    const char* label;
    Household next;
    int expectedBuilds;
  };
  const Case cases[] = {
      {"same household", {"Lee", 2}, 1},
      {"other field changed", {"Park", 2}, 1},
      {"selected field changed", {"Lee", 4}, 2},
  };
  // Providers and container are made anew in each pass, so every case starts from Lee with 2
  // members and a build count of zero.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    int builds = 0;
    const Provider<int> membersProvider("membersProvider", [&](Ref& ref) {
      ++builds;
      return ref.select(householdProvider, [](const Household& household) { return household.members; });
    });
    ProviderContainer container;
    const auto subscription = container.listen(membersProvider, [](const auto&, const auto&) {});

    container.notifier(householdProvider)->set(testCase.next);
    runQueuedTurns();

    EXPECT_EQ(builds, testCase.expectedBuilds);
    EXPECT_EQ(container.read(membersProvider), testCase.next.members);
  }
}

// A household that compares by value: repeating it changes nothing.
struct Members {
  std::string household;
  int count = 0;
  // Both fields take part, so Park with 2 members is a new value even though the count is the
  // same.
  bool operator==(const Members&) const = default;
};

class MembersNotifier : public Notifier<Members> {
 public:
  Members build(Ref&) override { return {"Lee", 2}; }
  void set(Members members) { setState(std::move(members)); }
};

const NotifierProvider<MembersNotifier> membersNotifierProvider("membersNotifierProvider");

class MembersLoader : public AsyncNotifier<int> {
 public:
  // The co_return makes this a coroutine although it awaits nothing, so the node takes the
  // asynchronous path, and a rebuild shows a loading state before the data.
  QCoro::Task<int> build(Ref&) override { co_return 2; }
  void set(int count) { setState(AsyncValue<int>::data(count)); }
};

const AsyncNotifierProvider<MembersLoader> membersLoaderProvider("membersLoaderProvider");

// What a value that repeats the held one reaches: neither the listeners of its node nor the
// builds that watch it, whether a notifier set it or a rebuild computed it again.
TEST(ProviderContainerTest, DataEqualToTheHeldDataIsNotPublished) {
  // The three expectations follow a change down a chain: the notifier's node, the count computed
  // from it, and the label built from the count. The first two count listener calls, the last
  // counts builds and so includes the first one.
  struct Case {
    const char* label;
    Members next;
    int expectedSourcePublications;
    int expectedCountPublications;
    int expectedLabelBuilds;
  };
  // With the same household nothing leaves the source. With Park and 2 the source publishes and
  // the count is computed again, but 2 equals the held 2, so the label stays at one build. With 3
  // members both publish, and the label is built a second time.
  const Case cases[] = {
      {"the same household", {"Lee", 2}, 0, 0, 1},
      {"another name, as many members", {"Park", 2}, 1, 0, 1},
      {"one member more", {"Lee", 3}, 1, 1, 2},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    // The middle link: it rebuilds at every publication of its source but passes on only a changed
    // count, which shields the label from a change of name.
    const Provider<int> countProvider("countProvider",
                                      [](Ref& ref) { return ref.watch(membersNotifierProvider).count; });
    int labelBuilds = 0;
    const Provider<std::string> labelProvider("labelProvider", [&](Ref& ref) {
      ++labelBuilds;
      return std::to_string(ref.watch(countProvider)) + " members";
    });
    ProviderContainer container;
    int sourcePublications = 0;
    int countPublications = 0;
    // Each listen builds its node before it subscribes, so the first values are not counted and
    // both publication counts start from zero.
    const auto source =
        container.listen(membersNotifierProvider, [&](const auto&, const auto&) { ++sourcePublications; });
    const auto count = container.listen(countProvider, [&](const auto&, const auto&) { ++countPublications; });
    const auto label = container.listen(labelProvider, [](const auto&, const auto&) {});

    container.notifier(membersNotifierProvider)->set(testCase.next);
    runQueuedTurns();

    EXPECT_EQ(sourcePublications, testCase.expectedSourcePublications);
    EXPECT_EQ(countPublications, testCase.expectedCountPublications);
    EXPECT_EQ(labelBuilds, testCase.expectedLabelBuilds);
    // The label must be right even where it was not rebuilt: for Park it still reads "2 members",
    // which matches the case.
    EXPECT_EQ(container.read(labelProvider), std::to_string(testCase.next.count) + " members");
  }
}

// Only data repeats data: a load that settles on the value it had still ends the loading.
TEST(ProviderContainerTest, AnAsyncNotifierPublishesALoadThatSettlesOnTheSameValue) {
  ProviderContainer container;
  // Waits until the first load has settled on 2, so that there is held data for the next set to
  // repeat.
  ASSERT_EQ(testing::waitForOutcome(container.readFuture(membersLoaderProvider)).value(), 2);
  std::vector<std::string> seen;
  // Records the phase as well as the value, because the order of loading and data is what this
  // test is about.
  const auto subscription = container.listen(membersLoaderProvider, [&](const auto&, const auto& next) {
    seen.push_back(next.isLoading() ? "loading" : "data " + std::to_string(next.value()));
  });

  // Data 2 over held data 2 is dropped. After the invalidation the node goes to loading, so when
  // the load settles on 2 the held state is no longer data and the same number is published.
  container.notifier(membersLoaderProvider)->set(2);
  EXPECT_TRUE(seen.empty()) << "the same data again";
  container.invalidate(membersLoaderProvider);
  runQueuedTurns();
  EXPECT_EQ(seen, (std::vector<std::string>{"loading", "data 2"}));
  // Needs no turn of the event loop: setState publishes at once when no build is running, so the
  // listener has already been called when the next line looks.
  container.notifier(membersLoaderProvider)->set(3);
  EXPECT_EQ(seen.back(), "data 3");
}

// The counterpart of the watching tests: ref.read takes the value of the moment and registers
// nothing. The name therefore stays "Lee" after the household becomes Park, and the build count
// stays at 1.
TEST(ProviderContainerTest, AReadMakesNoDependency) {
  int builds = 0;
  const Provider<std::string> nameProvider("nameProvider", [&](Ref& ref) {
    ++builds;
    return ref.read(householdProvider).name;
  });
  ProviderContainer container;
  const auto subscription = container.listen(nameProvider, [](const auto&, const auto&) {});

  container.notifier(householdProvider)->set({"Park", 2});
  runQueuedTurns();

  EXPECT_EQ(builds, 1);
  EXPECT_EQ(container.read(nameProvider), "Lee");
}

// Both invalidations fall in the same turn and only mark the node, so the count is still 1 right
// after them and 2 a turn later.
TEST(ProviderContainerTest, InvalidationsInOneTurnGiveOneRebuildOnTheNextTurn) {
  int builds = 0;
  // Returning the build count makes every build's value new, so the rebuild is not dropped as
  // equal data and the listener hears of it.
  const Provider<int> countingProvider("countingProvider", [&](Ref&) { return ++builds; });
  ProviderContainer container;
  std::vector<int> published;
  const auto subscription = container.listen(
      countingProvider, [&](const auto&, const AsyncValue<int>& next) { published.push_back(next.value()); });

  container.invalidate(countingProvider);
  container.invalidate(countingProvider);
  EXPECT_EQ(builds, 1) << "a rebuild waits for the next turn";
  runQueuedTurns();

  EXPECT_EQ(builds, 2);
  // The 1 of the first build is missing because that build ran inside listen, before the listener
  // was added.
  EXPECT_EQ(published, std::vector<int>{2});
}

// A diamond: the sum watches the base directly and also through the doubled value. The first round
// gives 10 + 20 = 30, the second 20 + 40 = 60. A rebuild that used the new base with the old
// double would give 20 + 20 = 40, and a further one to correct it would raise sumBuilds to 3.
TEST(ProviderContainerTest, ADependantOfTwoInvalidatedProvidersRebuildsOnce) {
  int baseBuilds = 0;
  int sumBuilds = 0;
  const Provider<int> baseProvider("baseProvider", [&](Ref&) { return ++baseBuilds * 10; });
  const Provider<int> doubledProvider("doubledProvider", [&](Ref& ref) { return ref.watch(baseProvider) * 2; });
  const Provider<int> sumProvider("sumProvider", [&](Ref& ref) {
    ++sumBuilds;
    return ref.watch(baseProvider) + ref.watch(doubledProvider);
  });
  ProviderContainer container;
  const auto subscription = container.listen(sumProvider, [](const auto&, const auto&) {});
  ASSERT_EQ(container.read(sumProvider), 30);

  container.invalidate(baseProvider);
  runQueuedTurns();

  EXPECT_EQ(sumBuilds, 2);
  EXPECT_EQ(container.read(sumProvider), 60) << "never a sum of a new base and an old double";
}

// Two sets without a turn between them are two separate publications, not one merged change: 2 to
// 3, then 3 to 5. The previous state of the second is the next state of the first.
TEST(ProviderContainerTest, ListenGetsThePreviousAndTheNextState) {
  ProviderContainer container;
  std::vector<std::pair<int, int>> changes;
  const auto subscription = container.listen(householdProvider, [&](const auto& previous, const auto& next) {
    changes.emplace_back(previous.value().members, next.value().members);
  });

  container.notifier(householdProvider)->set({"Lee", 3});
  container.notifier(householdProvider)->set({"Lee", 5});

  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 3}, {3, 5}}));
}

// Each key has a node of its own. The two listens build a1 and b2, invalidating b2 alone adds one
// more b2, and invalidating the family adds one build for each member, which makes five.
TEST(ProviderContainerTest, FamilyMembersHaveTheirOwnNodesAndInvalidation) {
  std::vector<std::string> builds;
  const Family<Provider<std::string>, std::string> planTitleProvider("planTitleProvider",
                                                                     [&](Ref& ref, const std::string& planId) {
                                                                       builds.push_back(planId);
                                                                       // Gives the node's name, in which the key follows
                                                                       // the family's name in brackets, so the reads below
                                                                       // also show that each build got its own member's
                                                                       // Ref.
                                                                       return ref.name();
                                                                     });
  ProviderContainer container;
  const auto first = container.listen(planTitleProvider("a1"), [](const auto&, const auto&) {});
  const auto second = container.listen(planTitleProvider("b2"), [](const auto&, const auto&) {});
  EXPECT_EQ(container.read(planTitleProvider("a1")), "planTitleProvider(a1)");
  EXPECT_EQ(container.read(planTitleProvider("b2")), "planTitleProvider(b2)");

  container.invalidate(planTitleProvider("b2"));
  runQueuedTurns();
  EXPECT_EQ(builds, (std::vector<std::string>{"a1", "b2", "b2"}));

  container.invalidate(planTitleProvider);
  runQueuedTurns();
  // Only the size is compared, so the test does not depend on the order in which the members
  // rebuild.
  EXPECT_EQ(builds.size(), 5u) << "invalidating the family rebuilds every member once";
}

// Follows one node through its life: it survives a turn while listened to, is still there directly
// after the cancel, and is gone one turn later.
TEST(ProviderContainerTest, AnUnlistenedNodeIsDisposedATurnLaterAndItsDisposeCallbacksRun) {
  int builds = 0;
  int disposals = 0;
  const Provider<int> sessionProvider("sessionProvider", [&](Ref& ref) {
    ref.onDispose([&] { ++disposals; });
    return ++builds;
  });
  ProviderContainer container;
  auto subscription = container.listen(sessionProvider, [](const auto&, const auto&) {});
  runQueuedTurns();
  EXPECT_EQ(disposals, 0) << "a listened node stays";

  subscription.cancel();
  EXPECT_EQ(disposals, 0) << "disposal waits for the next turn";
  runQueuedTurns();
  EXPECT_EQ(disposals, 1);

  // The second build shows that the old node's value was not reused: the counter is outside the
  // provider and goes from 1 to 2.
  EXPECT_EQ(container.read(sessionProvider), 2) << "the next read builds a new node";
}

TEST(ProviderContainerTest, AListenerThatComesBackWithinTheTurnKeepsTheNode) {
  int disposals = 0;
  const Provider<int> sessionProvider("sessionProvider", [&](Ref& ref) {
    ref.onDispose([&] { ++disposals; });
    return 1;
  });
  ProviderContainer container;
  auto subscription = container.listen(sessionProvider, [](const auto&, const auto&) {});
  // The right-hand side runs first, so the second listener is already subscribed when the first
  // handle is replaced.
  subscription = container.listen(sessionProvider, [](const auto&, const auto&) {});
  runQueuedTurns();
  EXPECT_EQ(disposals, 0);
}

// The first container keeps its node without any listener, and through that node's watch also the
// size node. The second container reads a provider that does not call keepAlive, so there the
// chain falls apart from the top.
TEST(ProviderContainerTest, AKeptAliveNodeOutlivesItsListenersAndDisposingItReleasesWhatItWatched) {
  int householdDisposals = 0;
  const Provider<int> householdSizeProvider("householdSizeProvider", [&](Ref& ref) {
    ref.onDispose([&] { ++householdDisposals; });
    return 2;
  });
  const Provider<int> keptProvider("keptProvider", [&](Ref& ref) {
    ref.keepAlive();
    return ref.watch(householdSizeProvider);
  });
  const Provider<int> passingProvider("passingProvider", [&](Ref& ref) { return ref.watch(householdSizeProvider); });

  ProviderContainer container;
  container.read(keptProvider);
  // Nobody listens to either node here. The kept one stays because of its keepAlive call, and its
  // build subscription counts as a subscriber of the size node.
  runQueuedTurns();
  EXPECT_EQ(householdDisposals, 0) << "the kept node keeps what it watches";
  {
    // A separate container has its own size node, so the one disposal counted below comes from
    // here and the kept chain does not hold it back.
    ProviderContainer other;
    other.read(passingProvider);
    // Disposing the passing node ends its build, which drops its subscription to the size node;
    // only then is that node without subscribers and disposed as well.
    runQueuedTurns();
  }
  EXPECT_EQ(householdDisposals, 1) << "the passing node and then what it watched are disposed";
}

// The override for key 3 must leave key 4 on the original recipe, giving -1 and 4 * 4 = 16. In the
// second container the family override reaches key 3, giving 3 + 1 = 4, and the endpoint has its
// own build again, because overrides belong to the container they were given to.
TEST(ProviderContainerTest, OverridesReplaceAProviderAFamilyMemberOrAWholeFamily) {
  const Provider<std::string> endpointProvider("endpointProvider", [](Ref&) { return std::string("https://live"); });
  const Family<Provider<int>, int> squareProvider("squareProvider", [](Ref&, const int& n) { return n * n; });

  ProviderContainer container({endpointProvider.overrideWithValue("http://127.0.0.1:8080"),
                               squareProvider(3).overrideWith([](Ref&) { return -1; })});
  EXPECT_EQ(container.read(endpointProvider), "http://127.0.0.1:8080");
  EXPECT_EQ(container.read(squareProvider(3)), -1);
  EXPECT_EQ(container.read(squareProvider(4)), 16);

  ProviderContainer wholeFamily({squareProvider.overrideWith([](Ref&, const int& n) { return n + 1; })});
  EXPECT_EQ(wholeFamily.read(squareProvider(3)), 4);
  EXPECT_EQ(wholeFamily.read(endpointProvider), "https://live");
}

// The exception becomes the node's error state, and reading the plain value rethrows it. The
// dependant's watch rethrows it too, so the dependant ends up holding the same error.
TEST(ProviderContainerTest, ABuildThatThrowsHoldsTheErrorAndWatchersRethrowIt) {
  // The return type is written out because a lambda that only throws would otherwise be deduced to
  // return void.
  const Provider<int> failingProvider("failingProvider", [](Ref&) -> int { throw std::runtime_error("no rules"); });
  const Provider<int> dependantProvider("dependantProvider", [&](Ref& ref) { return ref.watch(failingProvider) + 1; });
  ProviderContainer container;

  EXPECT_THROW(container.read(failingProvider), std::runtime_error);
  // Listening does not throw although the build has failed: it only subscribes to the node, and
  // the error comes out where the value is read.
  const Subscription subscription = container.listen(dependantProvider, [](const auto&, const auto&) {});
  try {
    container.read(dependantProvider);
    FAIL() << "the dependant's build failed with the same error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no rules");
  }
}

TEST(ProviderContainerTest, AProviderThatWatchesItselfFailsWithAStateError) {
  // The lambda reaches its own provider through this pointer. It is set after the provider is
  // made, which is early enough because a build runs only on first use.
  const Provider<int>* self = nullptr;
  const Provider<int> loopProvider("loopProvider", [&](Ref& ref) { return ref.watch(*self); });
  self = &loopProvider;
  ProviderContainer container;
  try {
    container.read(loopProvider);
    FAIL();
  } catch (const engine::StateError& error) {
    EXPECT_STREQ(error.what(), "loopProvider depends on itself.");
  }
}

// The first listener throws, and the second must still be called. The reports come in this order
// because the set publishes at once, while the session node, read but not listened to, is disposed
// a turn later.
TEST(ProviderContainerTest, ThrowingListenersAndDisposeCallbacksAreReportedAndTheOthersStillRun) {
  const Provider<int> sessionProvider("sessionProvider", [](Ref& ref) {
    ref.onDispose([] { throw std::runtime_error("close failed"); });
    return 1;
  });
  ProviderContainer container;
  std::vector<std::string> reports;
  // The context says which callback failed on which node; the message has to be taken out of the
  // exception pointer by rethrowing it.
  container.setErrorReporter([&](std::exception_ptr error, const std::string& context) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& exception) {
      reports.push_back(context + ": " + exception.what());
    }
  });
  int laterListenerCalls = 0;
  const auto failing = container.listen(householdProvider,
                                        [](const auto&, const auto&) { throw std::runtime_error("listener failed"); });
  const auto later = container.listen(householdProvider, [&](const auto&, const auto&) { ++laterListenerCalls; });

  container.notifier(householdProvider)->set({"Lee", 3});
  container.read(sessionProvider);
  runQueuedTurns();

  EXPECT_EQ(laterListenerCalls, 1);
  EXPECT_EQ(reports, (std::vector<std::string>{"a listener of householdProvider: listener failed",
                                               "a dispose callback of sessionProvider: close failed"}));
}

// All three builds are nested in the first read: a starts b, b starts c, and c asks for a while a
// is still building. The message lists the path from a back to a.
TEST(ProviderContainerTest, ACycleThroughOtherProvidersFailsWithAnErrorNamingIt) {
  const Provider<int>* first = nullptr;
  const Provider<int> cProvider("cProvider", [&](Ref& ref) { return ref.watch(*first) + 1; });
  const Provider<int> bProvider("bProvider", [&](Ref& ref) { return ref.watch(cProvider) + 1; });
  const Provider<int> aProvider("aProvider", [&](Ref& ref) { return ref.watch(bProvider) + 1; });
  first = &aProvider;
  ProviderContainer container;
  try {
    container.read(aProvider);
    FAIL();
  } catch (const engine::StateError& error) {
    EXPECT_STREQ(error.what(),
                 "The providers depend on each other in a cycle: aProvider -> bProvider -> cProvider -> aProvider.");
  }
}

class SwitchNotifier : public Notifier<bool> {
 public:
  bool build(Ref&) override { return false; }
  void turnOn() { setState(true); }
};

// Unlike the cycle above, both nodes are already built when the loop closes. With the switch off
// the first gives 0 and the second 1; turning it on makes the first watch the second, which
// watches the first.
TEST(ProviderContainerTest, AWatchThatClosesACycleBetweenBuiltProvidersIsRefusedAndNothingRebuildsForEver) {
  const NotifierProvider<SwitchNotifier> switchProvider("switchProvider");
  const Provider<int>* second = nullptr;
  int firstBuilds = 0;
  const Provider<int> firstProvider("firstProvider", [&](Ref& ref) {
    ++firstBuilds;
    return ref.watch(switchProvider) ? ref.watch(*second) + 1 : 0;
  });
  const Provider<int> secondProvider("secondProvider", [&](Ref& ref) { return ref.watch(firstProvider) + 1; });
  second = &secondProvider;
  ProviderContainer container;
  const auto firstSubscription = container.listen(firstProvider, [](const auto&, const auto&) {});
  const auto secondSubscription = container.listen(secondProvider, [](const auto&, const auto&) {});
  ASSERT_EQ(container.read(secondProvider), 1);

  container.notifier(switchProvider)->turnOn();
  runQueuedTurns();
  // A second round gives a loop the chance to show itself: if the two kept rebuilding each other,
  // firstBuilds would go past 2.
  runQueuedTurns();

  EXPECT_EQ(firstBuilds, 2);
  try {
    container.read(secondProvider);
    FAIL() << "the second provider holds the first one's error";
  } catch (const engine::StateError& error) {
    EXPECT_STREQ(error.what(),
                 "The providers depend on each other in a cycle: firstProvider -> secondProvider -> firstProvider.");
  }
}

class CounterNotifier : public Notifier<int> {
 public:
  int build(Ref&) override { return 0; }
  // Each call publishes a count that differs from the held one, so it is not dropped as equal data
  // and dirties whoever watches it.
  void increment() { setState(state() + 1); }
};

// A build that dirties its own node must wait for a later turn to run again. If it were repeated
// within the same turn, this test would not end.
TEST(ProviderContainerTest, ABuildThatDirtiesItselfRebuildsAtMostOncePerTurnAndTheEventLoopKeepsTurning) {
  const NotifierProvider<CounterNotifier> counterProvider("counterProvider");
  const struct {
    const char* label;
    std::function<void(Ref&)> dirtyItself;
  } cases[] = {
      {"invalidates itself", [](Ref& ref) { ref.invalidateSelf(); }},
      {"writes a notifier it watches",
       [&](Ref& ref) {
         // The watch comes before the write, so the increment hits a notifier that the running
         // build already depends on.
         ref.watch(counterProvider);
         ref.notifier(counterProvider)->increment();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int builds = 0;
    const Provider<int> restlessProvider("restlessProvider", [&](Ref& ref) {
      c.dirtyItself(ref);
      return ++builds;
    });
    ProviderContainer container;
    const auto subscription = container.listen(restlessProvider, [](const auto&, const auto&) {});
    ASSERT_EQ(builds, 1);
    bool otherEventRan = false;
    // Stands for the rest of the application's events: it runs only if the rebuilds give the event
    // loop its turn.
    QTimer::singleShot(0, [&] { otherEventRan = true; });

    for (int turn = 1; turn <= 3; ++turn) QCoreApplication::processEvents();

    EXPECT_TRUE(otherEventRan);
    EXPECT_GE(builds, 2);
    // One build from listen and at most one in each of three turns makes 4; the lower bound of 2
    // shows that the rebuild was not lost.
    EXPECT_LE(builds, 4) << "at most one rebuild in each of three turns";
  }
}

// The first listener destroys the container while the node is still telling its subscribers. The
// publication holds the node itself, so the loop can go on, see that the node is disposed and stop
// before the second listener.
TEST(ProviderContainerTest, AListenerMayEndTheContainerDuringAPublication) {
  auto container = std::make_unique<ProviderContainer>();
  int laterListenerCalls = 0;
  const auto ending = container->listen(householdProvider, [&](const auto&, const auto&) { container.reset(); });
  const auto later = container->listen(householdProvider, [&](const auto&, const auto&) {
    ++laterListenerCalls;
    throw std::runtime_error("a listener of an ended container");
  });
  // Taken before the container ends, and kept by this pointer: the notifier object outlives its
  // node, which lets the last line check that it refuses to publish.
  const auto notifier = container->notifier(householdProvider);

  notifier->set({"Lee", 3});

  EXPECT_EQ(container, nullptr);
  EXPECT_EQ(laterListenerCalls, 0) << "an ended container tells nobody more";
  EXPECT_THROW(notifier->set({"Lee", 4}), engine::StateError);
}

}  // namespace
}  // namespace kestrova::app::reactive
