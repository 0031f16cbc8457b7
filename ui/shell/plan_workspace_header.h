#pragma once

#include <QWidget>
#include <vector>

#include "ui/controls/section_tab_bar.h"

namespace kestrova::ui {

// The plan workspace's header: the section tabs with the money display switch at their right
// end. Where the tabs and the switch do not fit side by side, the switch moves to a row of its
// own under the tabs, so it never covers a tab.
class PlanWorkspaceHeader : public QWidget {
  Q_OBJECT

 public:
  PlanWorkspaceHeader(std::vector<SectionTabItem> items, QWidget* moneyDisplaySwitch, QWidget* parent = nullptr);

  SectionTabBar* tabs() const { return tabs_; }
  bool switchBesideTabs() const { return switch_->parentWidget() == besideTabs_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The width the tabs and the switch take side by side.
  int widthSideBySide() const;
  void placeSwitch();

  QWidget* switch_;
  QWidget* besideTabs_;
  SectionTabBar* tabs_;
  QWidget* belowTabs_;
};

}  // namespace kestrova::ui
