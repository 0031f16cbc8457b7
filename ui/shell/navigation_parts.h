#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/controls/clickable_area.h"
#include "ui/shell/shell_callbacks.h"
#include "ui/shell/shell_view_model.h"
#include "ui/theme/icons.h"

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
// actions. Tab reaches it, with a focus ring; a click does not focus it. It is made once per plan
// and shows each new state of the plan in place, so that its menu stays open across a change
// elsewhere.
class PlanNavTile : public ClickableArea {
  Q_OBJECT

 public:
  PlanNavTile(const QString& planId, const ShellCallbacks& callbacks, QWidget* parent = nullptr);

  const QString& planId() const { return planId_; }
  void render(const ShellPlanEntry& plan, bool selected, bool isDefault);

  QToolButton* moreActions() const { return more_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void showSelected(bool selected);

  QString planId_;
  QHBoxLayout* row_;
  QLabel* name_;
  QLabel* dates_;
  QToolButton* more_;
  QAction* defaultAction_;
  QPointer<QFrame> selectionBar_;
};

// The full navigation: destinations, the plans section and, at the bottom, help and settings.
// Built once; each render shows the selection, the section's fold and the plans in place, the
// plans' tiles kept by plan id.
class Sidebar : public QWidget {
  Q_OBJECT

 public:
  explicit Sidebar(const ShellCallbacks& callbacks, QWidget* parent = nullptr);

  void render(const ShellViewModel& model, bool plansExpanded);
  // The tile of the plan, or none.
  PlanNavTile* tile(const QString& planId) const;

 private:
  SidebarButton* addDestination(ShellDestination destination, QWidget* owner, QVBoxLayout& layout);
  void renderPlans(const ShellViewModel& model, bool plansExpanded);
  void showEmptyListNote(const ShellViewModel& model, bool plansExpanded);
  // The arrow keys walk the entries in the order shown, the tiles among them.
  void linkEntries(const std::vector<PlanNavTile*>& shownTiles);

  ShellCallbacks callbacks_;
  std::vector<std::pair<ShellDestination, SidebarButton*>> destinations_;
  QToolButton* plansToggle_;
  std::vector<PlanNavTile*> linkedTiles_;
  QPointer<QObject> arrowKeys_;
  QVBoxLayout* list_;
  QPointer<QLabel> emptyListNote_;
  QWidget* tilesArea_;
  QVBoxLayout* tiles_;
};

// The icon rail shown when the navigation is narrow; built once and rendered in place.
class CompactNavigationRail : public QWidget {
  Q_OBJECT

 public:
  explicit CompactNavigationRail(const ShellCallbacks& callbacks, QWidget* parent = nullptr);

  void render(const ShellViewModel& model);

 private:
  struct Entry {
    ShellDestination destination;
    IconName iconName;
    QToolButton* button;
    QString selectedKey;
    QPointer<QFrame> highlight;
  };

  void addEntry(ShellDestination destination, IconName iconName, const QString& tip, const QString& key,
                const QString& selectedKey, std::function<void()> run);
  void showSelected(Entry& entry, bool selected);
  void linkEntries();

  ShellCallbacks callbacks_;
  QVBoxLayout* column_;
  std::vector<Entry> entries_;
  // What the workspace shortcut opens; none: it creates a plan.
  std::optional<QString> shortcutPlanId_;
};

}  // namespace kestrova::ui
