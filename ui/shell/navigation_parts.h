#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "ui/controls/clickable_area.h"
#include "ui/shell/shell_callbacks.h"
#include "ui/shell/shell_view_model.h"
#include "ui/theme/icons.h"

class QVBoxLayout;

namespace kestrova::ui {

// A sidebar entry: icon and label, a selection bar at its left when it is the destination.
class SidebarButton : public QAbstractButton {
  Q_OBJECT

 public:
  SidebarButton(IconName iconName, const QString& label, const QString& selectedKey, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconName iconName_;
  QFrame* selectionBar_;
  bool selected_ = false;
};

// One plan in the sidebar: name (" *" and bold for the default plan), date range, "More actions".
// It is a button: a click, Space or Enter opens the plan, and the context-menu key opens its
// actions. Tab reaches it, with a focus ring; a click does not focus it.
class PlanNavTile : public ClickableArea {
  Q_OBJECT

 public:
  PlanNavTile(const ShellPlanEntry& plan, bool selected, bool isDefault, const ShellCallbacks& callbacks,
              QWidget* parent = nullptr);

  QToolButton* moreActions() const { return more_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool selected_;
  QToolButton* more_ = nullptr;
};

// The full navigation: destinations, the plans section and, at the bottom, help and settings.
class Sidebar : public QWidget {
  Q_OBJECT

 public:
  Sidebar(const ShellViewModel& model, bool plansExpanded, const ShellCallbacks& callbacks, QWidget* parent = nullptr);
};

// The icon rail shown when the navigation is narrow.
class CompactNavigationRail : public QWidget {
  Q_OBJECT

 public:
  CompactNavigationRail(const ShellViewModel& model, const ShellCallbacks& callbacks, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
