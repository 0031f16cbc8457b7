/*
 * Exercises the database's user-data write units on an in-memory database: what nested units
 * commit or undo, when after-write callbacks run, what a failed disk copy changes, and how units
 * queue behind one another. Most tests insert rows through the fixture and log steps in `events`,
 * then compare both, which shows what was kept and in which order things ran. Hooks stand in for
 * the session's persistence; one that commits runs the action in its own transaction and then
 * marks the unit as committed. waitForTask drives the event loop until a unit's task ends.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>
#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/preference_tables.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/tavorin_database.h"
#include "app/store/write_unit_test_support.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

// A type of its own, so that a test can tell the hook's failure from an SQL error or a failure of
// the action.
struct DiskFull : std::runtime_error {
  DiskFull() : std::runtime_error("disk full") {}
};

class UserDataWriteTest : public ::testing::Test {
 protected:
  // Inserts on the shared connection, so the row belongs to whatever transaction is open there.
  // The key is the primary key: a second insert of the same key throws.
  void setPreference(const std::string& key) {
    sql::insert(db.connection(), LocalPreferencesCompanion::insert(key, "{}", "2030-01-01T00:00:00.000Z").values());
  }
  std::vector<std::string> preferences() {
    // SQLite gives a new row a rowid above the largest one present, so this is the order of
    // insertion and tests can check sequence as well as content.
    sql::Statement statement = db.connection().prepare("SELECT key FROM local_preferences ORDER BY rowid");
    std::vector<std::string> keys;
    while (statement.step()) keys.push_back(*statement.text(0));
    return keys;
  }
  // A session persistence whose copy to disk always fails, after the in-memory commit.
  void installFailingDiskCopy() {
    db.setUserDataWriteHook([this](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
      sql::Transaction transaction(db.connection());
      action();
      transaction.commit();
      // The mark has to come before the throw: it is what makes the error count as a disk failure
      // after a commit rather than as a failed write.
      unit.markUserDataCommitted();
      events.push_back("disk copy");
      throw DiskFull();
      // Never reached, but its presence makes the lambda a coroutine, so the throw above ends up
      // in the returned task instead of leaving the hook call.
      co_return;
    });
  }

  TavorinDatabase db = TavorinDatabase::inMemory();
  std::vector<std::string> events;
};

TEST_F(UserDataWriteTest, AfterUserDataWriteOutsideAnyUnitRunsAtOnce) {
  // No event loop runs before the check below, so the callback must have run inside this call.
  db.afterUserDataWrite([&] { events.push_back("callback"); });
  EXPECT_EQ(events, std::vector<std::string>{"callback"});
}

TEST_F(UserDataWriteTest, CallbacksOfNestedUnitsRunOnceAfterTheOutermostUnitInRegistrationOrder) {
  const int value = waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
    unit.afterUserDataWrite([&] { events.push_back("outer callback"); });
    unit.writeUserData([&](UserDataWriteContext& nested) {
      setPreference("nested");
      // Registered with the nested unit, yet it waits for the outermost one: the log shows "nested
      // unit returned" before either callback.
      nested.afterUserDataWrite([&] { events.push_back("nested callback"); });
      return 0;
    });
    events.push_back("nested unit returned");
    return 42;
  }));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(events, (std::vector<std::string>{"nested unit returned", "outer callback", "nested callback"}));
  EXPECT_EQ(preferences(), std::vector<std::string>{"nested"});
}

TEST_F(UserDataWriteTest, NestedFailureThatPassesThroughFailsTheWholeUnitAndDropsItsCallbacks) {
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
                 setPreference("outer");
                 unit.afterUserDataWrite([&] { events.push_back("callback"); });
                 // The return type is spelled out because the body only throws; it would otherwise
                 // be deduced as void.
                 return unit.writeUserData([&](UserDataWriteContext&) -> int {
                   setPreference("nested");
                   throw std::logic_error("nested action failed");
                 });
               })),
               std::logic_error);
  // Both rows are gone, including "outer", which was written before the nested unit began.
  EXPECT_TRUE(preferences().empty());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(db.connection().inTransaction());
}

TEST_F(UserDataWriteTest, OuterActionThatCatchesANestedFailureCommitsNoneOfTheNestedWrites) {
  waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
    setPreference("before");
    try {
      // The nested unit undoes its own writes when it throws, while the transaction around it
      // stays open. That is why "before" survives and "after" can still be written.
      unit.writeUserData([&](UserDataWriteContext&) -> int {
        setPreference("nested");
        throw std::logic_error("nested action failed");
      });
    } catch (const std::logic_error&) {
      events.push_back("caught");
    }
    setPreference("after");
    return 0;
  }));
  EXPECT_EQ(preferences(), (std::vector<std::string>{"before", "after"}));
}

TEST_F(UserDataWriteTest, ReportingVariantFailsWithTheErrorOfAFailedTransaction) {
  // Written outside any unit, so it stands on its own and survives the rollback of the unit below.
  setPreference("taken");
  EXPECT_THROW(waitForTask(db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
                 unit.afterUserDataWrite([&] { events.push_back("callback"); });
                 setPreference("fresh");
                 setPreference("taken");  // the primary key exists already
                 return 0;
               })),
               sql::SqliteError);
  // "fresh" went in without error but is rolled back together with the insert that failed.
  EXPECT_EQ(preferences(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(events.empty());
}

TEST_F(UserDataWriteTest, DiskFailureAfterTheCommitKeepsTheChangeAndRunsTheCallbacks) {
  installFailingDiskCopy();
  // This variant does not throw once the data is committed: it hands back the action's value and
  // the disk error side by side.
  const auto write = waitForTask(db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
    setPreference("reported");
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    return std::string("value");
  }));
  EXPECT_EQ(write.value, "value");
  EXPECT_THROW(std::rethrow_exception(write.error), DiskFull);

  // The plain variant throws the same disk error, but the row stays and the callback still runs,
  // so a throw here does not mean that nothing was written.
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
                 setPreference("thrown");
                 unit.afterUserDataWrite([&] { events.push_back("callback"); });
                 return 0;
               })),
               DiskFull);
  EXPECT_EQ(preferences(), (std::vector<std::string>{"reported", "thrown"}));
  // In both variants the callback comes after the attempted copy, even though the commit came
  // before it.
  EXPECT_EQ(events, (std::vector<std::string>{"disk copy", "callback", "disk copy", "callback"}));
}

TEST_F(UserDataWriteTest, HookFailureBeforeTheCommitIsNoDiskFailure) {
  db.setUserDataWriteHook([](UserDataWriteContext&, std::function<void()>) -> QCoro::Task<> {
    // Thrown before the action has run and without a commit mark, so even the reporting variant
    // throws it and the callbacks are dropped.
    throw DiskFull();
    co_return;
  });
  EXPECT_THROW(waitForTask(db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
                 unit.afterUserDataWrite([&] { events.push_back("callback"); });
                 return 0;
               })),
               DiskFull);
  EXPECT_TRUE(events.empty());
}

TEST_F(UserDataWriteTest, NestedUnitsAreNeverCopiedOnTheirOwn) {
  int hookCalls = 0;
  db.setUserDataWriteHook([&](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
    ++hookCalls;
    sql::Transaction transaction(db.connection());
    action();
    transaction.commit();
    unit.markUserDataCommitted();
    co_return;
  });
  const auto write = waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
    // The nested unit ends before the outer one is committed and copied, so it has no disk outcome
    // to report and its error is null.
    return unit.writeUserDataReportingDiskFailure([](UserDataWriteContext&) { return 7; });
  }));
  EXPECT_EQ(write.value, 7);
  EXPECT_EQ(write.error, nullptr);
  // One call for two units: the hook belongs to the outermost unit.
  EXPECT_EQ(hookCalls, 1);
}

TEST_F(UserDataWriteTest, WorkThatBypassesTheRunningUnitIsRefused) {
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext&) {
                 // The task is discarded rather than awaited, so an error kept only inside it
                 // would go unnoticed here.
                 static_cast<void>(db.writeUserData([](UserDataWriteContext&) { return 0; }));
               })),
               engine::StateError);
  EXPECT_THROW(
      waitForTask(db.writeUserData([&](UserDataWriteContext&) { static_cast<void>(db.persistCurrentSession()); })),
      engine::StateError);
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext&) {
                 // Outside a unit this call runs its callback at once, which here would be before
                 // the commit. Inside one, the callback has to be registered with the unit itself.
                 db.afterUserDataWrite([&] { events.push_back("too early"); });
                 return 0;
               })),
               engine::StateError);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(db.connection().inTransaction());
}

// Units started while another waits for its disk copy run after it, one at a time, in the
// order they were started; the caller of each awaits its own outcome.
TEST_F(UserDataWriteTest, UnitsStartedWhileOneWaitsRunAfterItInTheirOrder) {
  // One promise serves all three units: it holds back the first, and once it is finished the later
  // ones find their copy already ended.
  QPromise<void> diskCopy;
  diskCopy.start();
  db.setUserDataWriteHook(
      [&, copied = diskCopy.future()](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
        sql::Transaction transaction(db.connection());
        action();
        transaction.commit();
        unit.markUserDataCommitted();
        QFuture<void> copyEnds = copied;
        co_await copyEnds;
      });
  const auto unitWriting = [&](const std::string& name) {
    // `name` is captured by value because a queued action runs long after the argument, a
    // temporary string, is gone.
    return db.writeUserData([&, name](UserDataWriteContext& unit) {
      events.push_back(name + " runs");
      setPreference(name);
      unit.afterUserDataWrite([&, name] { events.push_back(name + " published"); });
      return name;
    });
  };
  QCoro::Task<std::string> first = unitWriting("first");
  QCoro::Task<std::string> second = unitWriting("second");
  QCoro::Task<std::string> third = unitWriting("third");
  // Gives the second and third units several chances to start, so the check below shows that they
  // really wait.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(events, std::vector<std::string>{"first runs"});

  diskCopy.finish();
  // Awaiting the last unit first is enough to complete the log, since the other two must have
  // ended before its turn came.
  EXPECT_EQ(waitForTask(std::move(third)), "third");
  EXPECT_EQ(events, (std::vector<std::string>{"first runs", "first published", "second runs", "second published",
                                              "third runs", "third published"}));
  EXPECT_EQ(waitForTask(std::move(first)), "first");
  EXPECT_EQ(waitForTask(std::move(second)), "second");
  EXPECT_EQ(preferences(), (std::vector<std::string>{"first", "second", "third"}));
}

// Quitting reads the unsaved-changes flag only once the copies in flight have landed: settling
// waits for the unit holding its copy and for every unit queued meanwhile, and gives up at its
// limit while a copy is still held.
TEST_F(UserDataWriteTest, SettlingWaitsForCopiesInFlightAndUnitsQueuedMeanwhileUpToItsLimit) {
  using namespace std::chrono_literals;
  // One promise for each unit, so the test can release the two copies separately.
  std::array<QPromise<void>, 2> copies;
  for (QPromise<void>& copy : copies) copy.start();
  size_t unitsRun = 0;
  db.setUserDataWriteHook([&](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
    // Picks the promise by the order in which units run; `at` throws if a third unit ever got
    // here.
    QFuture<void> copyEnds = copies.at(unitsRun++).future();
    sql::Transaction transaction(db.connection());
    action();
    transaction.commit();
    unit.markUserDataCommitted();
    co_await copyEnds;
  });
  const auto unitWriting = [&](const std::string& name) {
    return db.writeUserData([&, name](UserDataWriteContext&) { setPreference(name); });
  };
  // A limit of zero still gives true when there is nothing to wait for.
  EXPECT_TRUE(waitForTask(db.settleWrites(0ms))) << "nothing in flight";

  QCoro::Task<> first = unitWriting("first");
  EXPECT_FALSE(waitForTask(db.settleWrites(50ms))) << "the first copy is held past the limit";

  // Asked for before the second unit exists, so it has to notice work that is queued while it is
  // already waiting.
  QCoro::Task<bool> settling = db.settleWrites(30s);
  QCoro::Task<> second = unitWriting("second");
  copies[0].finish();
  // Lets the first unit end and the second one run up to its own copy, which is still held.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(first.isReady());
  EXPECT_FALSE(settling.isReady()) << "the second unit queued meanwhile still copies";

  copies[1].finish();
  EXPECT_TRUE(waitForTask(std::move(settling)));
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(preferences(), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace kestrova::app
