#include "runner/window_state_service.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/data/local_preferences_repository.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/store/preference_tables.h"
#include "app/store/session_persistence.h"
#include "app/store/sql/table_writes.h"
#include "app/store/store_errors.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::runner {
namespace {

// A window and the service over an in-memory database.
struct WindowStateFixture {
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database)}};
  QWidget window;
  WindowStateService service{window, container};

  WindowStateFixture() { window.setGeometry(100, 100, 1000, 700); }
  void store(const std::string& json) {
    app::testing::waitForTask(
        app::LocalPreferencesRepository(database.get()).setJson("window_state", engine::Json::parse(json)));
  }
  void storeText(const std::string& text) {
    app::sql::insert(database->connection(),
                     app::LocalPreferencesCompanion::insert("window_state", text, "2024-01-01T00:00:00.000Z").values());
  }
  std::string stored() {
    const auto value = app::LocalPreferencesRepository(database.get()).getJson("window_state");
    return value ? value->dump() : "";
  }
  void restore() { app::testing::waitForTask(service.restoreSavedState()); }
  void persist() { app::testing::waitForTask(service.persistCurrentState()); }
};

// Bounds saved on a larger screen shrink into the one the window opens on and move inside it.
TEST(WindowStateServiceTest, RestoresOnlyReadableValidBoundsOnAScreenFittedToIt) {
  // The offscreen platform's one screen.
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
  struct Case {
    const char* stored;
    QRect expected;
    bool maximized;
  };
  const QRect unchanged(100, 100, 1000, 700);
  const Case cases[] = {
      {R"({"x":0,"y":20,"width":800,"height":600,"isMaximized":false})", QRect(0, 20, 800, 600), false},
      {R"({"x":10,"y":20,"width":1200,"height":900,"isMaximized":false})", QRect(0, 0, 800, 800), false},
      {R"({"x":10,"y":20,"width":1200,"height":900,"isMaximized":true})", QRect(0, 0, 800, 800), true},
      // 1152 x 680 at 300, 150: as wide as the screen at x 0, and 800 - 680 = 120 down at most.
      {R"({"x":300,"y":150,"width":1152,"height":680,"isMaximized":false})", QRect(0, 120, 800, 680), false},
      {R"({"x":10,"y":20,"width":799,"height":900,"isMaximized":true})", unchanged, false},
      {R"({"x":10,"y":20,"width":1200})", unchanged, false},
      {R"({"x":50000,"y":50000,"width":1200,"height":900,"isMaximized":false})", unchanged, false},
  };
  for (const Case& c : cases) {
    WindowStateFixture f;
    f.store(c.stored);
    f.restore();
    // A maximised window keeps the restored bounds as its normal ones.
    EXPECT_EQ(c.maximized ? f.window.normalGeometry() : f.window.geometry(), c.expected) << c.stored;
    EXPECT_EQ(f.window.isMaximized(), c.maximized) << c.stored;
  }
}

// The stored text is kept as it is until a save can replace it: only then do maximised saves,
// which keep the stored normal bounds, work again.
TEST(WindowStateServiceTest, AStoredTextThatIsNotJsonFailsTheRestoreQuietlyAndMaximisedSaves) {
  WindowStateFixture f;
  f.storeText(R"({"x":10,"y":20,"width":1200,)");
  ::testing::internal::CaptureStderr();
  // The restore ends normally, so start-up goes on to show the window.
  EXPECT_NO_THROW(f.restore());
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.rfind("Failed to restore saved window state: ", 0), 0u) << printed;
  EXPECT_EQ(f.window.geometry(), QRect(100, 100, 1000, 700));
  EXPECT_FALSE(f.window.isMaximized());

  f.window.setWindowState(Qt::WindowMaximized);
  EXPECT_THROW(f.persist(), engine::FormatError);
  f.window.setWindowState(Qt::WindowNoState);
  f.window.setGeometry(30, 40, 900, 700);
  f.persist();
  EXPECT_EQ(f.stored(), R"({"x":30.0,"y":40.0,"width":900.0,"height":700.0,"isMaximized":false})");
  f.window.setWindowState(Qt::WindowMaximized);
  f.persist();
  EXPECT_EQ(f.stored(), R"({"x":30.0,"y":40.0,"width":900.0,"height":700.0,"isMaximized":true})");
}

TEST(WindowStateServiceTest, AMaximisedWindowKeepsTheNormalBounds) {
  WindowStateFixture f;
  f.window.setGeometry(30, 40, 900, 700);
  f.persist();
  EXPECT_EQ(f.stored(), R"({"x":30.0,"y":40.0,"width":900.0,"height":700.0,"isMaximized":false})");
  f.window.setWindowState(Qt::WindowMaximized);
  f.persist();
  EXPECT_EQ(f.stored(), R"({"x":30.0,"y":40.0,"width":900.0,"height":700.0,"isMaximized":true})");
  // Minimised: nothing is stored.
  f.window.setWindowState(Qt::WindowMinimized);
  f.window.setGeometry(0, 0, 1200, 900);
  f.persist();
  EXPECT_EQ(f.stored(), R"({"x":30.0,"y":40.0,"width":900.0,"height":700.0,"isMaximized":true})");
}

TEST(WindowStateServiceTest, SavesOnceTheWindowSettlesAndAtOnceOnMaximiseAndClose) {
  WindowStateFixture f;
  f.window.show();
  f.service.startPersisting();
  f.window.setGeometry(60, 70, 1100, 800);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.stored().empty(); }));
  EXPECT_EQ(f.stored(), R"({"x":60.0,"y":70.0,"width":1100.0,"height":800.0,"isMaximized":false})");

  f.window.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.stored().find("true") != std::string::npos; }));
  EXPECT_EQ(f.stored(), R"({"x":60.0,"y":70.0,"width":1100.0,"height":800.0,"isMaximized":true})");

  f.window.setWindowState(Qt::WindowNoState);
  f.window.setGeometry(80, 90, 900, 650);
  f.window.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.stored().find("false") != std::string::npos; }));
  EXPECT_EQ(f.stored(), R"({"x":80.0,"y":90.0,"width":900.0,"height":650.0,"isMaximized":false})");
}

// With no keyring the session never reaches disk. Saving the window's bounds there must not make
// quitting ask "Exit and lose session changes?": they are not the user's work.
TEST(WindowStateServiceTest, BoundsSavedWhileNothingReachesDiskAreNoChangeToLose) {
  WindowStateFixture f;
  app::SessionPersistence persistence(
      *f.database, [] { return app::StoredRows{}; },
      []() -> std::unique_ptr<app::TavorinDatabase> { throw app::DatabaseKeyStoreError("No keyring"); });
  f.window.show();
  f.service.startPersisting();
  f.window.move(60, 70);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.stored().empty(); }));
  EXPECT_EQ(f.database->lastPersistenceOutcome(), app::PersistenceOutcome::sessionOnly);
  EXPECT_FALSE(f.database->hasUnsavedSessionChanges());
}

}  // namespace
}  // namespace kestrova::runner
