#include "ui/shell/app_shell.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/icon_test_support.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/pages/shell_destination.h"
#include "ui/shell/navigation_parts.h"
#include "ui/shell/navigation_surface.h"
#include "ui/shell/plan_workspace_header.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {
namespace {

// A shell over a view model, recording what it is asked to do.
struct ShellFixture {
  std::vector<ShellDestination> opened;
  std::vector<QString> openedPlans;
  int creates = 0;
  int toggles = 0;
  std::unique_ptr<AppShell> shell;

  ShellFixture() {
    NavigationSurface::setAnimationsEnabled(false);
    ShellCallbacks callbacks;
    callbacks.openDestination = [this](ShellDestination d) { opened.push_back(d); };
    callbacks.openPlan = [this](const QString& id) { openedPlans.push_back(id); };
    callbacks.createPlan = [this] { ++creates; };
    callbacks.toggleNavigation = [this] { ++toggles; };
    shell = std::make_unique<AppShell>(callbacks, nullptr, testing::framePageRoutes(), PageContext{});
    shell->resize(1000, 700);
  }
  template <typename T = QWidget>
  T* find(const QString& key) const {
    return shell->findChild<T*>(key);
  }
};

ShellViewModel twoPlans() {
  ShellViewModel m;
  m.plansState = ShellViewModel::PlansState::loaded;
  m.plans = {{"a", "Early retirement", "2026-01-01 - 2065-12-31"}, {"b", "Work longer", "2026-01-01 - 2070-12-31"}};
  m.effectiveSelectedPlanId = "a";
  m.displayedPlanName = "Early retirement";
  return m;
}

TEST(LabelSlugTest, SidebarKeys) {
  const std::pair<const char*, const char*> cases[] = {{"Dashboard", "dashboard"},
                                                       {"Current Financials", "current-financials"},
                                                       {"Help & FAQ", "help-faq"},
                                                       {"Find Answers", "find-answers"},
                                                       {"  Odd -- Label!", "odd-label"}};
  for (const auto& [label, slug] : cases) EXPECT_EQ(labelSlug(label).toStdString(), slug);
}

// At the smallest window with the sidebar open the money display switch once covered the
// "Income & Expenses" tab; it now stands under the tabs there, and beside them where they fit.
TEST(AppShellTest, TheMoneyDisplaySwitchNeverCoversATab) {
  for (const int width : {800, 1600}) {
    ShellFixture f;
    ShellViewModel m = twoPlans();
    m.destination = ShellDestination::planWorkspace;
    f.shell->render(m);
    f.shell->resize(width, 600);
    f.shell->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QWidget* selector = f.find("money-display-mode-selector");
    ASSERT_NE(selector, nullptr);
    const QRect switchArea(selector->mapTo(f.shell.get(), QPoint(0, 0)), selector->size());
    EXPECT_TRUE(f.shell->rect().contains(switchArea)) << width;
    for (const char* tab : {"projection", "cashFlow", "simulation", "assumptions"}) {
      const QWidget* button = f.find(QStringLiteral("workspace-tab-") + tab);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(QRect(button->mapTo(f.shell.get(), QPoint(0, 0)), button->size()).intersects(switchArea))
          << width << " " << tab;
    }
    EXPECT_EQ(f.find<PlanWorkspaceHeader>("plan-workspace-header")->switchBesideTabs(), width == 1600);
  }
}

TEST(AppShellTest, RailBelowTheBreakpointSidebarAbove) {
  ShellFixture f;
  ShellViewModel m = twoPlans();
  f.shell->render(m);
  NavigationSurface* surface = f.shell->navigationSurface();
  EXPECT_EQ(surface->surfaceWidth(), 290);
  EXPECT_TRUE(f.find("expanded-navigation-sidebar")->isVisibleTo(f.shell.get()));
  m.navigationExpanded = false;
  f.shell->render(m);
  EXPECT_EQ(surface->surfaceWidth(), 72);
  EXPECT_TRUE(f.find("compact-navigation-rail")->isVisibleTo(f.shell.get()));
  // The switch happens at 250 pixels while the width moves.
  for (const auto& [width, sidebar] : {std::pair{251, true}, {250, true}, {249, false}, {120, false}}) {
    surface->setSurfaceWidth(width);
    EXPECT_EQ(f.find("expanded-navigation-sidebar")->isVisibleTo(f.shell.get()), sidebar) << width;
    EXPECT_EQ(f.find("compact-navigation-rail")->isVisibleTo(f.shell.get()), !sidebar) << width;
  }
  EXPECT_EQ(f.find<QToolButton>("navigation-expansion-toggle")->toolTip(), "Expand navigation");
}

TEST(AppShellTest, SelectionKeysAndWorkspaceShortcut) {
  ShellFixture f;
  ShellViewModel m = twoPlans();
  m.destination = ShellDestination::history;
  f.shell->render(m);
  EXPECT_NE(f.find<QFrame>("sidebar-selected-history"), nullptr);
  EXPECT_EQ(f.find<QFrame>("plan-nav-selected-a"), nullptr);
  EXPECT_NE(f.find<QFrame>("compact-navigation-selected-history"), nullptr);
  EXPECT_EQ(f.find<QToolButton>("compact-plan-workspace-shortcut")->toolTip(), "Open Early retirement");

  m.destination = ShellDestination::planWorkspace;
  m.displayedPlanName = "Early retirement (draft)";
  f.shell->render(m);
  EXPECT_NE(f.find<QFrame>("plan-nav-selected-a"), nullptr);
  EXPECT_NE(f.find<QFrame>("compact-navigation-selected-plan-workspace"), nullptr);
  EXPECT_TRUE(f.find("workspace-tab-projection")->isVisibleTo(f.shell.get()));
  EXPECT_EQ(f.find<QToolButton>("current-plan-picker")->toolTip(), "Current plan: Early retirement (draft)");

  m.plans.clear();
  m.effectiveSelectedPlanId.reset();
  m.displayedPlanName.reset();
  f.shell->render(m);
  EXPECT_EQ(f.find<QToolButton>("compact-plan-workspace-shortcut")->toolTip(), "Create a plan");
  EXPECT_NE(f.find("no-plan-selected"), nullptr);
  EXPECT_NE(f.find("sidebar-no-plans"), nullptr);
}

// The recovery notice's slot sits above the page in a column of the shown plan's own; another
// plan gets a new column.
TEST(AppShellTest, EachPlanGetsItsOwnNoticeSlotAboveItsPage) {
  ShellFixture f;
  ShellViewModel m = twoPlans();
  m.destination = ShellDestination::planWorkspace;
  f.shell->render(m);
  QWidget* column = f.find("plan-workspace-a");
  ASSERT_NE(column, nullptr);
  auto* rows = qobject_cast<QVBoxLayout*>(column->layout());
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->count(), 2);
  EXPECT_EQ(rows->itemAt(0)->widget(), f.shell->recoveryNoticeSlot());
  EXPECT_EQ(f.shell->recoveryNoticeSlot()->objectName(), "plan-user-recovery-notice-slot");

  m.effectiveSelectedPlanId = "b";
  m.displayedPlanName = "Work longer";
  f.shell->render(m);
  QWidget* next = f.find("plan-workspace-b");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->isAncestorOf(f.shell->recoveryNoticeSlot()));
}

TEST(AppShellTest, EntriesRunTheirOperations) {
  ShellFixture f;
  f.shell->render(twoPlans());
  f.find<QAbstractButton>("sidebar-find-answers")->click();
  f.find<QAbstractButton>("sidebar-settings")->click();
  f.find<QToolButton>("sidebar-new-plan")->click();
  f.find<QToolButton>("navigation-expansion-toggle")->click();
  EXPECT_EQ(f.opened, (std::vector{ShellDestination::solver, ShellDestination::settings}));
  EXPECT_EQ(f.creates, 1);
  EXPECT_EQ(f.toggles, 1);
  // The plans section closed: no tiles and no empty-list text, the add button still there.
  f.shell->setPlansListExpanded(false);
  EXPECT_EQ(f.find("plan-nav-a"), nullptr);
  f.find<QToolButton>("sidebar-new-plan")->click();
  EXPECT_EQ(f.creates, 2);
}

TEST(AppShellTest, SidebarEntriesTakeTheFocusFromTheKeyboardOnlyNotFromAClick) {
  ShellFixture f;
  f.shell->render(twoPlans());
  f.shell->show();
  f.shell->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.shell.get()));
  auto* settings = f.find<QAbstractButton>("sidebar-settings");
  QTest::mouseClick(settings, Qt::LeftButton);
  EXPECT_EQ(f.opened, std::vector{ShellDestination::settings});
  EXPECT_FALSE(settings->hasFocus());

  auto* help = f.find<QAbstractButton>("sidebar-help-faq");
  help->setFocus(Qt::TabFocusReason);
  QTest::keyClick(help, Qt::Key_Tab);
  EXPECT_TRUE(settings->hasFocus());
}

// Presses `button` with the mouse and, once its menu is open, clicks the menu's first entry.
// Press and click go straight to the widgets, as under a desktop's pointer grab, where the
// window sees no move off the button while the menu is open.
void chooseFirstEntryOf(QToolButton* button) {
  QTest::mouseMove(button);
  const auto send = [](QWidget* widget, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  QTimer::singleShot(0, button, [button, send] {
    QMenu* menu = button->menu();
    const QPoint entry = menu->actionGeometry(menu->actions().front()).center();
    send(menu, QEvent::MouseButtonPress, entry);
    send(menu, QEvent::MouseButtonRelease, entry);
  });
  // The menu runs from the press until the click; the press's release goes to the menu.
  send(button, QEvent::MouseButtonPress, button->rect().center());
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// Once their menus close, the plan actions and the plan picker look as before they were pressed.
TEST(AppShellTest, MenuButtonsRestAfterTheirMenusClose) {
  for (const char* key : {"plan-nav-more-a", "current-plan-picker"}) {
    SCOPED_TRACE(key);
    ShellFixture f;
    f.shell->setStyleSheet(AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5).styleSheet());
    f.shell->render(twoPlans());
    f.shell->show();
    QApplication::processEvents();
    auto* button = f.find<QToolButton>(key);
    ASSERT_NE(button, nullptr);
    const QImage resting = button->grab().toImage();
    chooseFirstEntryOf(button);
    EXPECT_FALSE(button->menu()->isVisible());
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(button->underMouse());
    EXPECT_EQ(button->grab().toImage(), resting);
    // The picker's first entry is the first plan; the plan actions' first entry calls nothing here.
    EXPECT_EQ(f.openedPlans.size(), std::string_view(key) == "current-plan-picker" ? 1u : 0u);
  }
}

// Every icon of the shell, the title bar's toggle and picker, the workspace tabs, the sidebar's
// and the rail's buttons among them, takes the new theme's colour of its role when the theme
// changes, without the shell being built again.
TEST(AppShellTest, IconsTakeTheColoursOfANewTheme) {
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  testing::AppliedTheme applied(light);
  ShellFixture f;
  ShellViewModel m = twoPlans();
  m.destination = ShellDestination::planWorkspace;
  f.shell->show();
  // The sidebar's icons while it shows, then the rail's.
  const std::pair<bool, std::vector<const char*>> navigations[] = {
      {true,
       {"navigation-expansion-toggle", "current-plan-picker", "workspace-tab-projection", "workspace-tab-assumptions",
        "plans-collapse-toggle", "sidebar-new-plan", "plan-nav-more-a"}},
      {false, {"navigation-expansion-toggle", "compact-navigation-history", "compact-plan-workspace-shortcut"}},
  };
  for (const auto& [expanded, keys] : navigations) {
    SCOPED_TRACE(expanded ? "sidebar" : "rail");
    m.navigationExpanded = expanded;
    f.shell->render(m);
    QApplication::processEvents();
    const std::map<QString, QColor> icons = testing::iconInks(f.shell.get());
    for (const char* key : keys) EXPECT_TRUE(icons.contains(key)) << key;
    for (const auto& [from, to] : {std::pair{light, dark}, std::pair{dark, light}}) {
      const QStringList faults = testing::iconsNotFollowingTheTheme(f.shell.get(), from, to, applied);
      EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
  }
}

// The tiles' plan ids from the top of the sidebar down.
std::vector<QString> tileOrder(const AppShell& shell) {
  std::vector<std::pair<int, QString>> tiles;
  for (auto* tile : shell.findChildren<PlanNavTile*>()) {
    tiles.emplace_back(tile->mapTo(&shell, QPoint(0, 0)).y(), tile->planId());
  }
  std::sort(tiles.begin(), tiles.end());
  std::vector<QString> ids;
  for (const auto& [top, id] : tiles) ids.push_back(id);
  return ids;
}

// A tile belongs to its plan: another plan added, renamed or deleted leaves it the same object,
// with its menu; a renamed plan's tile shows the new name; the order follows the list.
TEST(AppShellTest, PlanTilesAreKeptByPlanIdAndFollowTheList) {
  ShellFixture f;
  ShellViewModel m = twoPlans();
  f.shell->render(m);
  f.shell->show();
  const auto settle = [] {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    // A discarded tile is deleted once the event loop is back at its top.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  settle();
  const QPointer<PlanNavTile> a = f.find<PlanNavTile>("plan-nav-a");
  const QPointer<PlanNavTile> b = f.find<PlanNavTile>("plan-nav-b");
  const QPointer<QMenu> aMenu = f.find<QToolButton>("plan-nav-more-a")->menu();
  ASSERT_TRUE(a && b && aMenu);
  const auto nameOf = [](PlanNavTile* tile) {
    return tile->findChild<QLabel*>(QStringLiteral("plan-nav-name"))->text();
  };

  m.plans.push_back({"c", "Part-time", "2026-01-01 - 2060-12-31"});
  f.shell->render(m);
  settle();
  const QPointer<PlanNavTile> c = f.find<PlanNavTile>("plan-nav-c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-a"), a);
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-b"), b);
  EXPECT_EQ(tileOrder(*f.shell), (std::vector<QString>{"a", "b", "c"}));

  m.plans[1].name = "Work much longer";
  f.shell->render(m);
  settle();
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-b"), b);
  EXPECT_EQ(nameOf(b), QStringLiteral("Work much longer"));
  EXPECT_EQ(nameOf(a), QStringLiteral("Early retirement"));

  m.plans.erase(m.plans.begin() + 1);
  f.shell->render(m);
  settle();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-a"), a);
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-c"), c);
  EXPECT_EQ(f.find<QToolButton>("plan-nav-more-a")->menu(), aMenu.data());

  std::swap(m.plans[0], m.plans[1]);
  f.shell->render(m);
  settle();
  EXPECT_EQ(tileOrder(*f.shell), (std::vector<QString>{"c", "a"}));
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-a"), a);
  EXPECT_EQ(f.find<PlanNavTile>("plan-nav-c"), c);
}

}  // namespace
}  // namespace kestrova::ui
