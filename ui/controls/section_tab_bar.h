#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace kestrova::ui {

// One tab: the value it stands for (an enum's text form such as "SettingsTab.household"), its
// icon and label, and its key (default "section-tab-" and the value).
struct SectionTabItem {
  QString value;
  QIcon icon;
  QString label;
  QString key;
};

// A tab button: icon and label, with a 3-pixel primary bar under the selected one.
class SectionTabButton : public QAbstractButton {
  Q_OBJECT

 public:
  SectionTabButton(const SectionTabItem& item, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont labelFont() const;

  bool selected_ = false;
  bool hovered_ = false;
};

// A chevron over the end of a tab row that hides tabs; pressing it brings the next hidden tab
// into view.
class SectionTabScrollCue : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Side { back, forward };

  SectionTabScrollCue(Side side, QWidget* parent = nullptr);

  Side side() const { return side_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Side side_;
  bool hovered_ = false;
};

// A horizontally scrolling row of tabs with an optional control at its end and a divider
// below. Choosing a tab, also the selected one, emits its value. When the tabs do not fit, a
// cue shows on each side that hides tabs, and the selected tab is kept in view.
class SectionTabBar : public QWidget {
  Q_OBJECT

 public:
  SectionTabBar(std::vector<SectionTabItem> items, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  void setSelectedValue(const QString& value);
  QString selectedValue() const { return selected_; }

 signals:
  void chosen(const QString& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeCues();
  void updateCues();
  void revealSelected();
  void revealNextHidden(SectionTabScrollCue::Side side);

  QScrollArea* scroller_ = nullptr;
  SectionTabScrollCue* backCue_ = nullptr;
  SectionTabScrollCue* forwardCue_ = nullptr;
  std::vector<SectionTabButton*> buttons_;
  std::vector<QString> values_;
  QString selected_;
};

}  // namespace kestrova::ui
