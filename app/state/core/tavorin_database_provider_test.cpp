/*
 * Exercises the session database provider through a real container, with an in-memory key store
 * and a scratch folder in place of the system ones. The tests follow a row from a write unit to
 * the encrypted file and back through a rebuilt database, then check what a moved-aside file and a
 * failing keyring do to their notices. Notices arrive through the event loop, so the tests pump it
 * before reading them.
 */
#include "app/state/core/tavorin_database_provider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/locked_data_notice.h"
#include "app/state/core/unreadable_database_notice.h"
#include "app/store/fake_database_key_store.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using testing::ScratchFolder;

// The id is pasted into the SQL text as it stands, so it must not contain a quote.
std::string insertPlan(const std::string& id) {
  return "INSERT INTO plans VALUES ('" + id + "', NULL, 'Plan', '{}', NULL, NULL, 't', 't', NULL, 'dirty', 1, NULL)";
}

// Runs the event loop until `done` holds, for at most five seconds.
template <typename Condition>
bool processEventsUntil(Condition done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks once more after the loop, so a condition that came true in the last pass still counts
  // when the deadline has expired.
  return done();
}

class TavorinDatabaseProviderTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  std::filesystem::path databasePath = scratch.path("tavorin_domain.sqlite");
  std::shared_ptr<testing::InMemoryDatabaseKeyStore> keys = std::make_shared<testing::InMemoryDatabaseKeyStore>();
  // Declared last because its overrides copy the key store and the path above; it is also
  // destroyed first, before the scratch folder.
  reactive::ProviderContainer container{{
      databaseKeyStoreProvider.overrideWithValue(std::shared_ptr<DatabaseKeyStore>(keys)),
      domainDatabasePathProvider.overrideWithValue(databasePath),
  }};

  // Counting goes through the connection, which makes a newly built database open and load its
  // file.
  int64_t planCount(TavorinDatabase& database) {
    return sql::testing::countRows(database.connection(), "SELECT count(*) FROM plans");
  }
};

TEST_F(TavorinDatabaseProviderTest, OneDatabaseUntilInvalidatedThenANewOneLoadsTheFile) {
  const std::shared_ptr<TavorinDatabase> first = container.read(tavorinDatabaseProvider);
  EXPECT_EQ(container.read(tavorinDatabaseProvider), first);
  EXPECT_FALSE(std::filesystem::exists(databasePath));  // building opens nothing
  EXPECT_EQ(first->lastPersistenceOutcome(), PersistenceOutcome::sessionOnly);

  waitForTask(first->writeUserData([&](UserDataWriteContext&) {
    first->connection().exec(insertPlan("p1"));
    return 0;
  }));
  // The outcome moves from sessionOnly to persisted, which shows that the write reached the file
  // before the database is replaced.
  EXPECT_EQ(first->lastPersistenceOutcome(), PersistenceOutcome::persisted);

  container.invalidate(tavorinDatabaseProvider);
  const std::shared_ptr<TavorinDatabase> second = container.read(tavorinDatabaseProvider);
  ASSERT_NE(second, first);
  EXPECT_THROW(first->connection(), engine::StateError);  // the old one was closed
  // The row was inserted through the first database, so the second can have it only by loading the
  // file.
  EXPECT_EQ(planCount(*second), 1);
}

TEST_F(TavorinDatabaseProviderTest, AMovedAsideFileRaisesTheNoticeWithNobodyListening) {
  TavorinDatabase(databasePath.string()).open();  // a plain, unencrypted file
  const std::shared_ptr<TavorinDatabase> database = container.read(tavorinDatabaseProvider);
  // The count is the first statement and so triggers the open; the unreadable file leaves an empty
  // session, not an error.
  EXPECT_EQ(planCount(*database), 0);

  EXPECT_TRUE(processEventsUntil([&] { return container.read(unreadableDatabaseNoticeProvider); }));
  // Gives the container a chance to drop state nobody listens to, which would reset the notice to
  // false.
  reactive::testing::runQueuedTurns();
  EXPECT_TRUE(container.read(unreadableDatabaseNoticeProvider));  // stays up until dismissed
  container.notifier(unreadableDatabaseNoticeProvider)->dismiss();
  EXPECT_FALSE(container.read(unreadableDatabaseNoticeProvider));
}

TEST_F(TavorinDatabaseProviderTest, AFailingKeyringRaisesTheLockedNoticeUntilItAnswers) {
  // No file yet: the keyring is first asked when a change is to reach the disk.
  keys->failReads = true;
  const std::shared_ptr<TavorinDatabase> database = container.read(tavorinDatabaseProvider);
  // This variant hands the disk failure back in the result, so the wait itself does not throw and
  // the session keeps the row.
  const UserDataWrite<int> write = waitForTask(database->writeUserDataReportingDiskFailure([&](UserDataWriteContext&) {
    database->connection().exec(insertPlan("p1"));
    return 0;
  }));
  ASSERT_TRUE(write.error);
  EXPECT_THROW(std::rethrow_exception(write.error), DomainDatabaseLocked);
  EXPECT_TRUE(processEventsUntil([&] { return container.read(lockedDataNoticeProvider); }));
  EXPECT_TRUE(database->hasUnsavedSessionChanges());

  keys->failReads = false;
  // No new write is needed: the same database object still holds the unsaved row and stores it
  // once the key can be read.
  EXPECT_EQ(waitForTask(database->persistCurrentSession()), PersistenceOutcome::persisted);
  EXPECT_TRUE(processEventsUntil([&] { return !container.read(lockedDataNoticeProvider); }));
  EXPECT_FALSE(database->hasUnsavedSessionChanges());
}

TEST_F(TavorinDatabaseProviderTest, ServicesFollowTheDatabaseAndRefuseNone) {
  // With a listener in place, a changed service can be put down to the invalidated database and
  // not to an unused provider being dropped.
  auto listening = container.listen(plansServiceProvider, [](auto&&, auto&&) {});
  const std::shared_ptr<PlansService> first = container.read(plansServiceProvider);
  waitForTask(container.read(tavorinDatabaseProvider)->writeUserData([&](UserDataWriteContext&) {
    container.read(tavorinDatabaseProvider)->connection().exec(insertPlan("p1"));
    return 0;
  }));
  EXPECT_EQ(first->loadAll().size(), 1u);

  container.invalidate(tavorinDatabaseProvider);
  reactive::testing::runQueuedTurns();
  const std::shared_ptr<PlansService> second = container.read(plansServiceProvider);
  EXPECT_NE(second, first);
  // The new service finds p1 through the reloaded database, although the first database has been
  // closed.
  EXPECT_EQ(second->loadAll().size(), 1u);

  reactive::ProviderContainer without{{tavorinDatabaseProvider.overrideWithValue(nullptr)}};
  EXPECT_THROW(without.read(globalSettingsServiceProvider), engine::ArgumentError);
}

}  // namespace
}  // namespace kestrova::app
