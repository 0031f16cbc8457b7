#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/controls/money_display_mode_selector.h"
#include "ui/pages/page_routes.h"
#include "ui/shell/shell_callbacks.h"
#include "ui/shell/shell_view_model.h"

class QAction;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kestrova::ui {

class CompactNavigationRail;
class NavigationSurface;
class PlanWorkspaceHeader;
class SectionTabBar;
class Sidebar;

// The window's frame once the terms are accepted: the 44-pixel title bar, the navigation
// surface, and the content column with the plan workspace's header, the impact bar's slot and
// the destination's page. It renders a view model and hands every request to its callbacks.
class AppShell : public QWidget {
  Q_OBJECT

 public:
  // The pages come from `routes`, built from `pages` with the shown plan's id on a workspace tab.
  AppShell(ShellCallbacks callbacks, MoneyDisplayModeSelector::Save saveMoneyDisplayMode, PageRoutes routes,
           PageContext pages, QWidget* parent = nullptr);

  void render(const ShellViewModel& model);
  const ShellViewModel& model() const { return model_; }
  bool plansListExpanded() const { return plansListExpanded_; }
  void setPlansListExpanded(bool expanded);
  MoneyDisplayModeSelector* moneyDisplayModeSelector() const { return selector_; }
  // Where the account button goes.
  QWidget* accountSlot() const { return accountSlot_; }
  // Where the draft-impact bar goes.
  QWidget* impactBarSlot() const { return impactBarSlot_; }
  // Where the shown plan's recovery notice goes, above its page; none off the plan workspace.
  QWidget* recoveryNoticeSlot() const { return recoveryNoticeSlot_; }
  NavigationSurface* navigationSurface() const { return surface_; }
  Sidebar* sidebar() const { return sidebar_; }
  // The most height the draft-impact bar may take: half of what the workspace header leaves, so
  // that a short window keeps the other half for the page.
  int impactBarHeightLimit() const;

 signals:
  void impactBarHeightLimitChanged(int limit);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Tab and Shift+Tab follow the reading order of the window: title bar, navigation, header, page.
  bool focusNextPrevChild(bool next) override;

 private:
  QWidget* buildTitleBar();
  void renderTitleBar();
  // The plan picker's entries, kept by plan id so that an open menu keeps its entries.
  void renderPlanPicker();
  void renderNavigation();
  void renderContent(const ShellViewModel& previous, bool first);
  QWidget* buildPage();

  ShellCallbacks callbacks_;
  PageRoutes routes_;
  PageContext pages_;
  ShellViewModel model_;
  bool plansListExpanded_ = true;
  QToolButton* toggle_ = nullptr;
  QToolButton* picker_ = nullptr;
  QAction* pickerDivider_ = nullptr;
  QAction* pickerNewPlan_ = nullptr;
  QWidget* accountSlot_ = nullptr;
  Sidebar* sidebar_ = nullptr;
  CompactNavigationRail* rail_ = nullptr;
  NavigationSurface* surface_ = nullptr;
  PlanWorkspaceHeader* header_ = nullptr;
  SectionTabBar* tabs_ = nullptr;
  MoneyDisplayModeSelector* selector_ = nullptr;
  QVBoxLayout* contentColumn_ = nullptr;
  QWidget* impactBarSlot_ = nullptr;
  QPointer<QWidget> recoveryNoticeSlot_;
  QVBoxLayout* contentHolder_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace kestrova::ui
