/*
 * Turns clicks and arrow keys on a row of checkable buttons into a request to the host. Both paths
 * end in choose(), which calls the callback, and the host accepts by calling setSelected().
 * selected_ holds the accepted choice; the buttons' checked states are only a picture of it,
 * redrawn whenever the two may differ.
 */
#include "ui/controls/segmented_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace kestrova::ui {

SegmentedSwitch::SegmentedSwitch(const QString& key, const QString& accessibleName, std::vector<Segment> segments,
                                 std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent), onChosen_(std::move(onChosen)) {
  setObjectName(key);
  setAccessibleName(accessibleName);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (size_t i = 0; i < segments.size(); ++i) {
    auto* button = new QPushButton(segments[i].text, this);
    button->setObjectName(segments[i].key);
    button->setProperty("segment", i == 0 ? "start" : "end");
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->installEventFilter(this);
    const int index = static_cast<int>(i);
    connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  row->addStretch();
}

void SegmentedSwitch::setSelected(int index) {
  selected_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(static_cast<int>(i) == index);
}

void SegmentedSwitch::choose(int index) {
  // The host decides: until it sets the new segment, the old one stays selected.
  const int before = selected_;
  if (index != before && onChosen_) onChosen_(index);
  // A click has already toggled the button when this runs, so the checks are redrawn from
  // selected_ unless the callback changed it. Otherwise a click on the selected segment would
  // leave no button checked.
  if (selected_ == before) setSelected(before);
}

bool SegmentedSwitch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
  if (at == buttons_.end() || (key != Qt::Key_Left && key != Qt::Key_Right)) {
    return QWidget::eventFilter(watched, event);
  }
  // Counts from the button that got the key, not from selected_. With two buttons, Right on 0
  // gives 1; Right on 1 gives 2, which is swallowed below, so the focus neither wraps nor leaves
  // the row.
  const int index = static_cast<int>(at - buttons_.begin()) + (key == Qt::Key_Right ? 1 : -1);
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return true;
  buttons_[index]->setFocus(Qt::TabFocusReason);
  choose(index);
  return true;
}

}  // namespace kestrova::ui
