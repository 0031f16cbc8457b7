/*
 * Assembles the session database: an in-memory TavorinDatabase, a bootstrap for the stored
 * database file and a persistence object that works with both. Callers receive only the in-memory
 * database, while the dispose callback owns the whole session. The bootstrap's reports about an
 * unreadable file or the key store cross to the main thread before they touch a notice. A build
 * that failed can be tried again through retryUnbuiltTavorinDatabase, which leaves a working
 * database alone.
 */
#include "app/state/core/tavorin_database_provider.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/reactive/ref.h"
#include "app/state/core/locked_data_notice.h"
#include "app/state/core/unreadable_database_notice.h"
#include "app/store/domain_database_bootstrap.h"
#include "app/store/secure_database_key_store.h"
#include "app/store/session_persistence.h"
#include "app/store/user_data_location.h"

namespace kestrova::app {

namespace {

// What the container owns for one session database, torn down persistence first.
struct DatabaseSession {
  // Members are destroyed in reverse order of declaration, and persistence is created from
  // references to the other two, so it has to stay last.
  std::shared_ptr<TavorinDatabase> database;
  std::unique_ptr<DomainDatabaseBootstrap> bootstrap;
  std::unique_ptr<SessionPersistence> persistence;
};

// The bootstrap reports on its own thread; the notices live on the main thread.
template <typename Notice, typename Change>
void changeOnMainThread(const std::weak_ptr<Notice>& weakNotice, Change change) {
  // The call is queued even when made from the main thread, so a notice never changes in the
  // middle of the bootstrap's report. The weak pointer is locked inside the queued call, which
  // keeps use of the notice and release of that reference on the main thread.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weakNotice, change] {
        const auto notice = weakNotice.lock();
        if (notice && notice->isLive()) change(*notice);
      },
      Qt::QueuedConnection);
}

std::function<void(const std::filesystem::path&)> raiseUnreadableNotice(
    const std::shared_ptr<UnreadableDatabaseNotice>& notice) {
  return [weakNotice = std::weak_ptr(notice)](const std::filesystem::path&) {
    changeOnMainThread(weakNotice, [](UnreadableDatabaseNotice& raised) { raised.show(); });
  };
}

// An answer lowers the notice and a missing one raises it, so a key store that recovers takes the
// notice down again.
std::function<void(bool)> followKeyStoreAnswers(const std::shared_ptr<LockedDataNotice>& notice) {
  return [weakNotice = std::weak_ptr(notice)](bool answered) {
    changeOnMainThread(weakNotice,
                       [answered](LockedDataNotice& locked) { answered ? locked.clear() : locked.raise(); });
  };
}

std::shared_ptr<TavorinDatabase> buildTavorinDatabase(reactive::Ref& ref) {
  ref.keepAlive();
  auto session = std::make_shared<DatabaseSession>();
  // Each build starts from a new in-memory database.
  session->database = std::make_shared<TavorinDatabase>(TavorinDatabase::inMemory());
  session->bootstrap = std::make_unique<DomainDatabaseBootstrap>(DomainDatabaseBootstrap::Settings{
      .keyStoreTimeout = std::chrono::seconds(20),
      .keyStore = ref.read(databaseKeyStoreProvider),
      .databasePath = [path = ref.read(domainDatabasePathProvider)] { return path; },
      .currentTime = &engine::DateTime::now,
      .onUnreadable = raiseUnreadableNotice(ref.notifier(unreadableDatabaseNoticeProvider)),
      .onKeyStoreAnswer = followKeyStoreAnswers(ref.notifier(lockedDataNoticeProvider)),
  });
  // Created last, because it needs both the bootstrap and the database to exist.
  session->persistence = SessionPersistence::defaults(*session->bootstrap, *session->database);
  // This closure keeps the bootstrap and the persistence alive until the provider is disposed.
  // Persistence is closed and destroyed here while the database still exists; a service that still
  // holds the database afterwards keeps only the database, not the session.
  ref.onDispose([session] {
    session->persistence->close();
    session->persistence.reset();
  });
  return session->database;
}

}  // namespace

const reactive::Provider<std::shared_ptr<DatabaseKeyStore>> databaseKeyStoreProvider(
    "databaseKeyStoreProvider",
    [](reactive::Ref&) -> std::shared_ptr<DatabaseKeyStore> { return std::make_shared<SecureDatabaseKeyStore>(); });

const reactive::Provider<std::filesystem::path> domainDatabasePathProvider("domainDatabasePathProvider",
                                                                           [](reactive::Ref&) {
                                                                             return defaultDomainDatabasePath();
                                                                           });

const reactive::Provider<std::shared_ptr<TavorinDatabase>> tavorinDatabaseProvider("tavorinDatabaseProvider",
                                                                                   &buildTavorinDatabase);

std::shared_ptr<TavorinDatabase> builtTavorinDatabase(reactive::ProviderContainer& container) {
  try {
    // Reading builds the database if that has not happened yet, so this call can itself start the
    // session; a build that throws a standard exception comes back as null.
    return container.read(tavorinDatabaseProvider);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void retryUnbuiltTavorinDatabase(reactive::ProviderContainer& container) {
  // A database that is already built stays as it is, because replacing it would start again from
  // an empty in-memory one.
  if (builtTavorinDatabase(container)) return;
  // The path is invalidated as well, since the build only reads it: a path that failed or was
  // wrong would otherwise be used again by the next build.
  container.invalidate(domainDatabasePathProvider);
  container.invalidate(tavorinDatabaseProvider);
}

}  // namespace kestrova::app
