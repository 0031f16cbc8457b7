#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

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
class PlanNavTile : public QFrame {
  Q_OBJECT

 public:
  PlanNavTile(const ShellPlanEntry& plan, bool selected, bool isDefault, const ShellCallbacks& callbacks,
              QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString planId_;
  std::function<void(const QString&)> open_;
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
