#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/preference_tables.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {
namespace {

struct DiskFull : std::runtime_error {
  DiskFull() : std::runtime_error("disk full") {}
};

class UserDataWriteTest : public ::testing::Test {
protected:
  void setPreference(const std::string& key) {
    sql::insert(db.connection(), LocalPreferencesCompanion::insert(key, "{}", "2030-01-01T00:00:00.000Z").values());
  }
  std::vector<std::string> preferences() {
    sql::Statement statement = db.connection().prepare("SELECT key FROM local_preferences ORDER BY rowid");
    std::vector<std::string> keys;
    while (statement.step()) keys.push_back(*statement.text(0));
    return keys;
  }
  // A session persistence whose copy to disk always fails, after the in-memory commit.
  void installFailingDiskCopy() {
    db.setUserDataWriteHook([this](UserDataWriteContext& unit, const std::function<void()>& action) {
      sql::Transaction transaction(db.connection());
      action();
      transaction.commit();
      unit.markUserDataCommitted();
      events.push_back("disk copy");
      throw DiskFull();
    });
  }

  TavorinDatabase db = TavorinDatabase::inMemory();
  std::vector<std::string> events;
};

TEST_F(UserDataWriteTest, AfterUserDataWriteOutsideAnyUnitRunsAtOnce) {
  db.afterUserDataWrite([&] { events.push_back("callback"); });
  EXPECT_EQ(events, std::vector<std::string>{"callback"});
}

TEST_F(UserDataWriteTest, CallbacksOfNestedUnitsRunOnceAfterTheOutermostUnitInRegistrationOrder) {
  const int value = db.writeUserData([&](UserDataWriteContext& unit) {
    unit.afterUserDataWrite([&] { events.push_back("outer callback"); });
    unit.writeUserData([&](UserDataWriteContext& nested) {
      setPreference("nested");
      nested.afterUserDataWrite([&] { events.push_back("nested callback"); });
      return 0;
    });
    events.push_back("nested unit returned");
    return 42;
  });
  EXPECT_EQ(value, 42);
  EXPECT_EQ(events, (std::vector<std::string>{"nested unit returned", "outer callback", "nested callback"}));
  EXPECT_EQ(preferences(), std::vector<std::string>{"nested"});
}

TEST_F(UserDataWriteTest, NestedFailureThatPassesThroughFailsTheWholeUnitAndDropsItsCallbacks) {
  EXPECT_THROW(db.writeUserData([&](UserDataWriteContext& unit) {
    setPreference("outer");
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    return unit.writeUserData([&](UserDataWriteContext&) -> int {
      setPreference("nested");
      throw std::logic_error("nested action failed");
    });
  }),
               std::logic_error);
  EXPECT_TRUE(preferences().empty());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(db.connection().inTransaction());
}

TEST_F(UserDataWriteTest, OuterActionThatCatchesANestedFailureCommitsNoneOfTheNestedWrites) {
  db.writeUserData([&](UserDataWriteContext& unit) {
    setPreference("before");
    try {
      unit.writeUserData([&](UserDataWriteContext&) -> int {
        setPreference("nested");
        throw std::logic_error("nested action failed");
      });
    } catch (const std::logic_error&) {
      events.push_back("caught");
    }
    setPreference("after");
    return 0;
  });
  EXPECT_EQ(preferences(), (std::vector<std::string>{"before", "after"}));
}

TEST_F(UserDataWriteTest, ReportingVariantFailsWithTheErrorOfAFailedTransaction) {
  setPreference("taken");
  EXPECT_THROW(db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    setPreference("fresh");
    setPreference("taken");  // the primary key exists already
    return 0;
  }),
               sql::SqliteError);
  EXPECT_EQ(preferences(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(events.empty());
}

TEST_F(UserDataWriteTest, DiskFailureAfterTheCommitKeepsTheChangeAndRunsTheCallbacks) {
  installFailingDiskCopy();
  const auto write = db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
    setPreference("reported");
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    return std::string("value");
  });
  EXPECT_EQ(write.value, "value");
  EXPECT_THROW(std::rethrow_exception(write.error), DiskFull);

  EXPECT_THROW(db.writeUserData([&](UserDataWriteContext& unit) {
    setPreference("thrown");
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    return 0;
  }),
               DiskFull);
  EXPECT_EQ(preferences(), (std::vector<std::string>{"reported", "thrown"}));
  EXPECT_EQ(events, (std::vector<std::string>{"disk copy", "callback", "disk copy", "callback"}));
}

TEST_F(UserDataWriteTest, HookFailureBeforeTheCommitIsNoDiskFailure) {
  db.setUserDataWriteHook([](UserDataWriteContext&, const std::function<void()>&) { throw DiskFull(); });
  EXPECT_THROW(db.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
    unit.afterUserDataWrite([&] { events.push_back("callback"); });
    return 0;
  }),
               DiskFull);
  EXPECT_TRUE(events.empty());
}

TEST_F(UserDataWriteTest, NestedUnitsAreNeverCopiedOnTheirOwn) {
  int hookCalls = 0;
  db.setUserDataWriteHook([&](UserDataWriteContext& unit, const std::function<void()>& action) {
    ++hookCalls;
    sql::Transaction transaction(db.connection());
    action();
    transaction.commit();
    unit.markUserDataCommitted();
  });
  const auto write = db.writeUserData([&](UserDataWriteContext& unit) {
    return unit.writeUserDataReportingDiskFailure([](UserDataWriteContext&) { return 7; });
  });
  EXPECT_EQ(write.value, 7);
  EXPECT_EQ(write.error, nullptr);
  EXPECT_EQ(hookCalls, 1);
}

TEST_F(UserDataWriteTest, WorkThatBypassesTheRunningUnitIsRefused) {
  EXPECT_THROW(db.writeUserData(
                   [&](UserDataWriteContext&) { return db.writeUserData([](UserDataWriteContext&) { return 0; }); }),
               engine::StateError);
  EXPECT_THROW(db.writeUserData([&](UserDataWriteContext&) {
    db.afterUserDataWrite([&] { events.push_back("too early"); });
    return 0;
  }),
               engine::StateError);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(db.connection().inTransaction());
}

}  // namespace
}  // namespace kestrova::app
