#pragma once

#include <QStyledItemDelegate>

namespace kestrova::ui {

// Draws a picker tile as a dense check-box tile: the box first, the title beside it on at most
// two lines, the note under the title in the small muted style. The tile takes its share of its
// grid's line, 8 pixels from the next; a click anywhere on it works its box, as Space does.
class PickerTileDelegate : public QStyledItemDelegate {
 public:
  explicit PickerTileDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The space between tiles, both ways.
  static constexpr int gap = 8;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace kestrova::ui
