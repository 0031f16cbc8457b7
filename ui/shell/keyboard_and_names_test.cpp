// The shell and the Projection tab used without a mouse, and as accessibility tools see them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/state/core/state_test_support.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/pages/projection/results_page.h"
#include "ui/results/projection_run_test_support.h"
#include "ui/shell/navigation_surface.h"
#include "ui/shell/shell_controller.h"
#include "ui/shell/shell_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// The shell over two stored plans and a household, the first plan's projection open with its
// year-by-year table, at the smallest window.
class KeyboardShellTest : public app::testing::StateTest {
 protected:
  KeyboardShellTest()
      : StateTest({app::projectionRunnerProvider.overrideWithValue(
            app::ProjectionRunner([](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>,
                                     app::HouseholdPtr, engine::DateTime) -> QCoro::Task<app::PlanProjectionRunPtr> {
              co_return testing::projectionRunOf(10);
            }))}) {}

  void SetUp() override {
    NavigationSurface::setAnimationsEnabled(false);
    storePlan(engine::testing::planOf(2026, 2035).copyWith({.id = "p1", .name = "Early retirement"}));
    storePlan(engine::testing::planOf(2026, 2040).copyWith({.id = "p2", .name = "Work longer"}));
    storeSettings({.userContext = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
                       .users = {{.id = "u1", .name = "Ann", .birthYear = 1970, .birthMonth = 3}},
                       .primaryUserId = "u1",
                       .stateCode = "CA"})});
    controller = std::make_unique<ShellController>(*container, shellOptions());
    settled(app::plansProvider);
    settle();
    ASSERT_TRUE(testing::showProjectionWithTable(*controller, *container, QStringLiteral("p1")));
  }

  void TearDown() override {
    controller.reset();
    runQueuedTurns();
  }

  virtual ShellControllerOptions shellOptions() { return testing::projectionShellOptions(*container, window); }

  static void settle() { testing::settleShell(); }

  AppShell* shell() const { return controller->shell(); }
  template <typename T = QWidget>
  T* find(const char* key) const {
    return shell()->findChild<T*>(QString::fromUtf8(key));
  }
  static QString focusedKey() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
  }
  // Presses a key on the focused control, as the keyboard does.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    settle();
  }

  testing::NoWindow window;
  std::unique_ptr<ShellController> controller;
};

// Every control a Tab can stop at: shown, enabled and taking the focus from the keyboard.
std::vector<QWidget*> tabStopsUnder(QWidget* root) {
  std::vector<QWidget*> stops;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    const bool takesTab = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
    if (takesTab && widget->isVisible() && widget->isEnabled() && !widget->isWindow()) stops.push_back(widget);
  }
  return stops;
}

// Whether `later` stands before `earlier` on the screen as one reads it: the two are compared as
// the blocks that hold them side by side in their nearest common holder, so that a block's own
// scrolling does not count. One above the other reads top first; side by side, left first.
bool readsBefore(QWidget* later, QWidget* earlier) {
  QWidget* common = earlier->parentWidget();
  while (common && !common->isAncestorOf(later)) common = common->parentWidget();
  const auto blockIn = [common](QWidget* widget) {
    while (widget->parentWidget() != common) widget = widget->parentWidget();
    return widget->geometry();
  };
  const QRect first = blockIn(earlier);
  const QRect second = blockIn(later);
  if (second.bottom() < first.top()) return true;
  if (second.top() > first.bottom()) return false;
  return second.right() < first.left();
}

QString keyOf(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className()) : widget->objectName();
}

// Tab reached each of the stops once, and each after the ones that read before it.
void expectEveryStopOnceInReadingOrder(const std::vector<QWidget*>& reached, const std::vector<QWidget*>& stops) {
  for (QWidget* stop : stops) {
    EXPECT_EQ(std::count(reached.begin(), reached.end(), stop), 1) << keyOf(stop).toStdString();
  }
  EXPECT_EQ(reached.size(), stops.size());
  for (size_t later = 1; later < reached.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      EXPECT_FALSE(readsBefore(reached[later], reached[earlier]))
          << keyOf(reached[later]).toStdString() << " after " << keyOf(reached[earlier]).toStdString();
    }
  }
}

TEST_F(KeyboardShellTest, TabReachesEveryControlOnceInReadingOrder) {
  ASSERT_NE(find("projection-chart-field"), nullptr) << "the projection is not shown";
  QWidget* first = find("navigation-expansion-toggle");
  first->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> reached{first};
  for (int step = 0; step < 200; ++step) {
    press(Qt::Key_Tab);
    if (QApplication::focusWidget() == first) break;
    reached.push_back(QApplication::focusWidget());
  }
  QStringList order;
  for (const QWidget* widget : reached) order << keyOf(widget);
  ASSERT_EQ(QApplication::focusWidget(), first)
      << "Tab never came round to the first control: " << order.mid(0, 60).join(QStringLiteral(", ")).toStdString();

  SCOPED_TRACE(order.join(QStringLiteral(", ")).toStdString());
  expectEveryStopOnceInReadingOrder(reached, tabStopsUnder(shell()));
  // Shift+Tab walks the same way back.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), reached.back());
}

// The shell with the app's own pages, each page walked by Tab on its own.
class KeyboardPagesTest : public KeyboardShellTest {
 protected:
  ShellControllerOptions shellOptions() override {
    ShellControllerOptions options = KeyboardShellTest::shellOptions();
    options.routes = pageRoutes();
    options.theme = [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); };
    return options;
  }
  // The app's pages that a user walks by keyboard, with the move that opens each.
  struct Page {
    const char* key;
    app::NavigationRequest request;
  };
  static std::vector<Page> pages() {
    const auto tab = [](app::PlanWorkspaceTab shown) {
      return app::NavigationRequest{
          .destination = app::ShellDestination::planWorkspace, .planId = "p1", .workspaceTab = shown};
    };
    return {
        {"dashboard-page", {.destination = app::ShellDestination::dashboard}},
        {"financial-history-page", {.destination = app::ShellDestination::history}},
        {"simulation-page", tab(app::PlanWorkspaceTab::simulation)},
        {"plan-settings-page", tab(app::PlanWorkspaceTab::assumptions)},
        {"cash-flow-page", tab(app::PlanWorkspaceTab::cashFlow)},
        {"solver-page-host", {.destination = app::ShellDestination::solver}},
    };
  }

  // The page shown after the move, or null when the move failed.
  QWidget* open(const Page& page) {
    QCoro::Task<bool> move = container->notifier(app::navigatorProvider)->go(page.request);
    const app::reactive::AsyncValue<bool> moved = app::reactive::testing::waitForOutcome(std::move(move));
    settle();
    QWidget* root = find(page.key);
    return moved.valueOrNull() && *moved.valueOrNull() && root && root->isVisible() ? root : nullptr;
  }
};

TEST_F(KeyboardPagesTest, TabWalksEachPageFromItsFirstControlInReadingOrder) {
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.key);
    QWidget* root = open(page);
    ASSERT_NE(root, nullptr);
    std::vector<QWidget*> expected = tabStopsUnder(root);
    ASSERT_FALSE(expected.empty());
    QWidget* first = *std::min_element(expected.begin(), expected.end(), readsBefore);
    first->setFocus(Qt::TabFocusReason);
    settle();
    std::vector<QWidget*> reached{first};
    for (size_t step = 0; step < 2 * expected.size(); ++step) {
      press(Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      if (!focused || focused == first || !root->isAncestorOf(focused)) break;
      reached.push_back(focused);
    }
    QStringList order;
    for (const QWidget* widget : reached) order << keyOf(widget);
    SCOPED_TRACE(order.join(QStringLiteral(", ")).toStdString());
    expectEveryStopOnceInReadingOrder(reached, expected);
  }
}

// A filled button's icon is inked like its text, light on the primary fill.
TEST_F(KeyboardPagesTest, FilledButtonsDrawTheirIconsInTheirTextColour) {
  const QColor onPrimary = QGuiApplication::palette().color(QPalette::HighlightedText);
  int checked = 0;
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.key);
    QWidget* root = open(page);
    ASSERT_NE(root, nullptr);
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
      if (button->property("variant").toString() != QStringLiteral("filled") || button->icon().isNull()) continue;
      const QImage drawn = button->icon().pixmap(18).toImage();
      QColor ink;
      for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
          if (drawn.pixelColor(x, y).alpha() > ink.alpha() || !ink.isValid()) ink = drawn.pixelColor(x, y);
        }
      }
      EXPECT_EQ(ink.rgb(), onPrimary.rgb()) << keyOf(button).toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(KeyboardShellTest, EveryControlHasANameAndAKey) {
  for (const bool expanded : {true, false}) {
    SCOPED_TRACE(expanded ? "sidebar" : "rail");
    if (!expanded) {
      container->notifier(app::navigationProvider)->toggleNavigationExpansion();
      settle();
      ASSERT_TRUE(find("compact-navigation-rail")->isVisible());
    }
    const QStringList faults = testing::controlsWithoutNameOrKey(shell());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

// Up and Down walk the sidebar's entries as a list, past the add and action buttons that Tab
// also stops at; Enter and Space open a plan, and the keyboard stays on the plan's tile, which
// the shell draws anew for the plan it opens.
TEST_F(KeyboardShellTest, TheSidebarWorksFromTheKeyboard) {
  // A plan's tile shows where the keyboard is.
  QWidget* tile = find("plan-nav-p2");
  const QImage resting = tile->grab().toImage();
  tile->setFocus(Qt::TabFocusReason);
  EXPECT_NE(tile->grab().toImage(), resting);

  find("sidebar-dashboard")->setFocus(Qt::TabFocusReason);
  const std::vector<const char*> walk = {"sidebar-current-financials", "sidebar-history",  "sidebar-find-answers",
                                         "plans-collapse-toggle",      "plan-nav-p1",      "plan-nav-p2",
                                         "sidebar-help-faq",           "sidebar-settings", "sidebar-settings"};
  for (const char* key : walk) {
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), key);
  }
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  ASSERT_EQ(focusedKey(), "plan-nav-p2");

  press(Qt::Key_Return);
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), "p2");
  EXPECT_NE(find("plan-nav-selected-p2"), nullptr);
  EXPECT_EQ(focusedKey(), "plan-nav-p2");

  press(Qt::Key_Up);
  ASSERT_EQ(focusedKey(), "plan-nav-p1");
  press(Qt::Key_Space);
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), "p1");
  EXPECT_EQ(focusedKey(), "plan-nav-p1");
}

// A screen reader finds a plan's tile as a button named after the plan, and can press it.
TEST_F(KeyboardShellTest, AnAccessibilityToolOpensAPlanFromItsTile) {
  QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(find("plan-nav-p2"));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->role(), QAccessible::Button);
  EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("Work longer"));
  tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([this] {
    settle();
    return container->read(app::selectedPlanIdProvider) == std::optional<std::string>("p2");
  }));
}

// The context-menu key on a plan's tile opens the plan's actions, as "More actions" does.
TEST_F(KeyboardShellTest, TheContextMenuKeyOpensAPlansActions) {
  auto* tile = find<QAbstractButton>("plan-nav-p2");
  tile->setFocus(Qt::TabFocusReason);
  QStringList entries;
  QTimer::singleShot(0, this->shell(), [&entries] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) entries << action->text();
      menu->close();
    }
  });
  // What the window system makes of the key: the menu key comes to the focused control as a
  // context-menu event from the keyboard.
  const QPoint centre = tile->rect().center();
  QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, centre, tile->mapToGlobal(centre));
  QApplication::sendEvent(tile, &fromKeyboard);
  EXPECT_EQ(entries, (QStringList{"Set as default", "Answer a question…", "Duplicate", "Delete"}));
}

TEST_F(KeyboardShellTest, TheRailWorksFromTheKeyboard) {
  container->notifier(app::navigationProvider)->toggleNavigationExpansion();
  settle();
  find("compact-navigation-dashboard")->setFocus(Qt::TabFocusReason);
  for (const char* key : {"compact-navigation-current-financials", "compact-navigation-history",
                          "compact-navigation-solver", "compact-plan-workspace-shortcut", "compact-navigation-help"}) {
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), key);
  }
  press(Qt::Key_Return);
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::help);
  EXPECT_EQ(focusedKey(), "compact-navigation-help");
  press(Qt::Key_Up);
  press(Qt::Key_Space);
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::planWorkspace);
  EXPECT_EQ(focusedKey(), "compact-plan-workspace-shortcut");
}

// Left and Right move between the workspace's tabs; Enter or Space chooses one.
TEST_F(KeyboardShellTest, TheWorkspaceTabsWorkFromTheKeyboard) {
  find("workspace-tab-projection")->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(focusedKey(), "workspace-tab-simulation");
  press(Qt::Key_Return);
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::simulation);
  press(Qt::Key_Left);
  EXPECT_EQ(focusedKey(), "workspace-tab-cashFlow");
  press(Qt::Key_Space);
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::cashFlow);
}

}  // namespace
}  // namespace kestrova::ui
