/*
 * Checks the menu bar built by buildAppMenuBar at three levels: on its own, placed by an AppRoot,
 * and wired to a ShellController's close guards. The plain tests flatten the bar into MenuItem
 * rows, so order, separators and shortcuts are compared in one go, and then trigger the items.
 * RootWithMenu builds a root over an in-memory database and temporary settings, and catches the
 * bar that the root hands to placeMenuBar. The last test leaves an exit question unanswered on
 * purpose, to send a second Ctrl+Q while the first close is still running.
 */
#include "ui/shell/app_menu_bar.h"

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/services/app_update_check.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/store/tavorin_database.h"
#include "ui/controls/snack_bar.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/shell/app_root.h"
#include "ui/shell/shell_controller.h"

namespace kestrova::ui {
namespace {

// One item as the user sees it: its menu, its text, its shortcut.
struct MenuItem {
  QString menu;
  QString text;
  QString shortcut;
  // Compares all three fields, which lets EXPECT_EQ match whole vectors of rows.
  bool operator==(const MenuItem&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in MenuItem's namespace; a
// failed comparison then prints readable rows instead of raw bytes.
void PrintTo(const MenuItem& item, std::ostream* out) {
  *out << item.menu.toStdString() << " / " << item.text.toStdString() << " / " << item.shortcut.toStdString();
}

// Flattens the menus in bar order, separators included. Each top-level action must carry a menu,
// since its pointer is used unchecked.
std::vector<QAction*> itemsOf(const QMenuBar& bar) {
  std::vector<QAction*> items;
  for (const QAction* menuAction : bar.actions()) {
    for (QAction* item : menuAction->menu()->actions()) items.push_back(item);
  }
  return items;
}

// Turns the bar into rows a test can compare: a menu titled "&File" gives rows whose menu is
// "File", while an item text holding "&&" gives a single "&".
std::vector<MenuItem> shown(const QMenuBar& bar) {
  std::vector<MenuItem> items;
  for (const QAction* menuAction : bar.actions()) {
    // The title's mnemonic mark is not shown.
    const QString menu = QString(menuAction->text()).remove(QLatin1Char('&'));
    for (const QAction* item : menuAction->menu()->actions()) {
      // A separator still takes a row, so a missing or misplaced one fails the comparison of the
      // whole list.
      if (item->isSeparator()) {
        items.push_back({menu, QStringLiteral("---"), {}});
        continue;
      }
      // A doubled "&" shows as one.
      items.push_back({menu, QString(item->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                       item->shortcut().toString()});
    }
  }
  return items;
}

TEST(AppMenuBarTest, MenusHoldTheirItemsInOrderAndEachItemRunsItsOwnAction) {
  std::vector<std::string> ran;
  // Each callback keeps its own name by value and shares `ran` by reference. `ran` is declared
  // before the bar and so outlives the callbacks the bar holds.
  const auto record = [&ran](const char* name) { return [&ran, name] { ran.push_back(name); }; };
  const std::unique_ptr<QMenuBar> bar(buildAppMenuBar({.checkForUpdates = record("checkForUpdates"),
                                                       .quit = record("quit"),
                                                       .newPlan = record("newPlan"),
                                                       .exportData = record("exportData"),
                                                       .importData = record("importData"),
                                                       .openDashboard = record("openDashboard"),
                                                       .openSettings = record("openSettings"),
                                                       .openHelp = record("openHelp"),
                                                       .openWhatsNew = record("openWhatsNew")}));
  const std::vector<MenuItem> expected = {
      {"Kestrova", "Check for Updates…", ""},
      {"Kestrova", "---", ""},
      {"Kestrova", "Quit Kestrova", "Ctrl+Q"},
      {"File", "New Plan", "Ctrl+N"},
      {"File", "Export Data…", ""},
      {"File", "Import Data…", ""},
      {"File", "Dashboard", ""},
      {"File", "Settings", ""},
      {"Help", "Kestrova Help & FAQ", ""},
      {"Help", "What's New in Kestrova", ""},
  };
  EXPECT_EQ(shown(*bar), expected);

  // Triggering runs in menu order, so the recorded names tie each item to its own callback. The
  // separator is triggered as well but records nothing: ten rows give nine names.
  for (QAction* item : itemsOf(*bar)) {
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->trigger();
  }
  const std::vector<std::string> everyAction = {"checkForUpdates", "quit",       "newPlan",
                                                "exportData",      "importData", "openDashboard",
                                                "openSettings",    "openHelp",   "openWhatsNew"};
  EXPECT_EQ(ran, everyAction);
}

// The keyboard opens the menus: each title's first letter is its mnemonic, and F10 opens the first.
TEST(AppMenuBarTest, TheKeyboardOpensTheMenus) {
  QMainWindow window;
  // Empty callbacks are enough here, as no item is triggered. The window takes ownership of the
  // bar in setMenuBar.
  auto* bar = buildAppMenuBar({});
  window.setMenuBar(bar);
  window.resize(400, 300);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QStringList titles;
  for (const QAction* menu : bar->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&Kestrova", "&File", "&Help"}));

  QTest::keyClick(&window, Qt::Key_F10);
  EXPECT_EQ(bar->activeAction(), bar->actions().front());
  QMenu* first = bar->actions().front()->menu();
  // Waits with the event loop running, because the popup need not be visible by the time the key
  // press returns.
  EXPECT_TRUE(QTest::qWaitFor([first] { return first->isVisible(); }));
  // An open popup grabs input in Qt, so it is closed before the window goes out of scope.
  first->close();
}

// The app's root with accepted terms, its menu bar kept as the window would keep it.
struct RootWithMenu {
  // The order of the members matters. The settings file needs the folder's path, and destruction
  // runs backwards: the bar goes first, then the root, then the container that the root points to.
  QTemporaryDir folder;
  std::shared_ptr<QSettings> defaults =
      std::make_shared<QSettings>(folder.filePath("kestrova.conf"), QSettings::IniFormat);
  int checks = 0;
  app::reactive::ProviderContainer container;
  std::unique_ptr<AppRoot> root;
  std::unique_ptr<QMenuBar> bar;

  // The callbacks handed out here capture `this`, so the object has to stay where it was built.
  // `checks` is initialized before the container, whose override is the function that counts in
  // it.
  explicit RootWithMenu(std::optional<bool> updateCheckStarts)
      : container({app::tavorinDatabaseProvider.overrideWithValue(
                       std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory())),
                   app::userDefaultsProvider.overrideWithValue(defaults),
                   app::appUpdateCheckProvider.overrideWithValue(updateCheck(updateCheckStarts))}) {
    // Acceptance is stored before the root exists. The gate therefore lets the shell be built
    // during the root's constructor, and `bar` is filled once that constructor returns.
    defaults->setValue("legal.termsVersionAccepted", app::currentTermsVersion);
    defaults->setValue("legal.termsAcceptedAt", "2026-11-02T08:00:00.000Z");
    root = std::make_unique<AppRoot>(
        *qApp,
        AppRootOptions{.container = &container, .placeMenuBar = [this](QMenuBar* placed) { bar.reset(placed); }});
  }
  // None while updates are off; else counts the checks and answers whether one started.
  app::AppUpdateCheck updateCheck(std::optional<bool> starts) {
    // An empty check tests as false in AppRoot::placeMenuBar, which then sets no checkForUpdates
    // action.
    if (!starts) return {};
    return [this, started = *starts] {
      ++checks;
      return started;
    };
  }
  // Keeps the separator's "---" row, so a divider left behind without the update item would show
  // up in the result.
  QStringList applicationMenu() const {
    QStringList texts;
    for (const MenuItem& item : shown(*bar)) {
      if (item.menu == "Kestrova") texts << item.text;
    }
    return texts;
  }
  // An empty string stands both for no host and for a hidden one, so a test can tell "no message"
  // by comparing with "".
  QString message() const {
    const SnackBarHost* host = SnackBarHost::of(root.get());
    return host && !host->isHidden() ? host->text() : QString();
  }
  // Looks an item up by its object name, which does not depend on the text shown; an unknown key
  // gives null.
  QAction* item(const char* key) const { return bar->findChild<QAction*>(key); }
};

// Walks through the three values of the option: nullopt gives no item, false a check that does not
// start, and true one that does.
TEST(AppMenuBarTest, TheUpdateItemIsThereOnlyWhenUpdatesAreOnAndSaysWhenItCannotCheck) {
  const RootWithMenu off(std::nullopt);
  ASSERT_NE(off.bar, nullptr);
  EXPECT_EQ(off.applicationMenu(), QStringList{"Quit Kestrova"});

  RootWithMenu failing(false);
  EXPECT_EQ(failing.applicationMenu(), (QStringList{"Check for Updates…", "---", "Quit Kestrova"}));
  failing.root->show();
  failing.item("menu-check-for-updates")->trigger();
  EXPECT_EQ(failing.checks, 1);
  EXPECT_EQ(failing.message(), "Couldn't check for updates right now. Try again later.");

  // A check that starts is counted too, but leaves the snack bar silent.
  RootWithMenu starting(true);
  starting.root->show();
  starting.item("menu-check-for-updates")->trigger();
  EXPECT_EQ(starting.checks, 1);
  EXPECT_EQ(starting.message(), "");
}

TEST(AppMenuBarTest, MessagesShowWhenTheRootIsTheMainWindowsCentralWidget) {
  RootWithMenu failing(false);
  // As the program holds the root.
  QMainWindow window;
  // Ownership moves to the window, which deletes its central widget and menu bar; keeping them in
  // the unique_ptrs would delete both twice. `failing` is declared first, so its container
  // outlives the root inside the window.
  AppRoot* root = failing.root.release();
  window.setCentralWidget(root);
  window.setMenuBar(failing.bar.release());
  window.resize(800, 600);
  window.show();
  window.menuBar()->findChild<QAction*>("menu-check-for-updates")->trigger();
  const SnackBarHost* host = root->findChild<SnackBarHost*>();
  ASSERT_NE(host, nullptr);
  // isVisible also needs every ancestor to be shown, which is stricter than the isHidden test in
  // message().
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->text(), "Couldn't check for updates right now. Try again later.");
}

TEST(AppMenuBarTest, TheMenuBarGoesWithTheShell) {
  RootWithMenu root(std::nullopt);
  ASSERT_NE(root.bar, nullptr);
  // Released because the shell's end deletes the bar; the QPointer turns null when that happens.
  const QPointer<QMenuBar> bar(root.bar.release());
  root.root.reset();
  // deleteLater only posts an event, and no event loop runs here, so the deletion is delivered by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(bar.isNull());
}

// Stands in for the real window: destroy() only counts, which makes a second close sequence
// visible as a 2.
struct CountingCloseController : WindowCloseController {
  int destroys = 0;
  void addListener(WindowEventListener*) override {}
  void removeListener(WindowEventListener*) override {}
  void setPreventClose(bool) override {}
  void destroy() override { ++destroys; }
};

TEST(AppMenuBarTest, PressingCtrlQTwiceRunsOneCloseSequence) {
  CountingCloseController closer;
  QStringList asked;
  // The exit dialog stays open until `answer` fires, then answers "Exit".
  QTimer answer;
  // One timeout gives one answer, and the timer is not started until both key presses are done.
  answer.setSingleShot(true);
  const auto database = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  database->setHasUnsavedSessionChanges(true);
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(database)});
  ShellControllerOptions options;
  options.routes = testing::framePageRoutes();
  options.guards.closeController = &closer;
  // The title is recorded before the coroutine suspends, so a second question would be seen even
  // while the first is open. The lambda holds references to the test's locals, which must outlive
  // the suspended question.
  options.guards.ask = [&](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
    asked << question.title;
    co_await qCoro(&answer, &QTimer::timeout);
    co_return 1;
  };
  QMainWindow window;
  auto* controller = new ShellController(container, std::move(options), &window);
  window.setCentralWidget(controller->shell());
  // The same call that AppRoot::placeMenuBar wires to the quit item.
  window.setMenuBar(buildAppMenuBar({.quit = [controller] { controller->guards().onWindowClose(); }}));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  // Arrives while the first question still waits in `ask`; a single recorded title shows that it
  // started no second sequence.
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(asked, QStringList{"Exit and lose session changes?"});
  EXPECT_TRUE(controller->guards().closeInProgress());

  // Zero milliseconds means the next pass of the event loop, which qWaitFor runs. The coroutine
  // then resumes, answers 1 and lets the close finish.
  answer.start(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closer.destroys > 0; }));
  EXPECT_EQ(closer.destroys, 1);
  EXPECT_FALSE(controller->guards().closeInProgress());
}

}  // namespace
}  // namespace kestrova::ui
