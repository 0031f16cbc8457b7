/*
 * Measures, draws and works the check-box tiles of a list view. Measuring and painting both go
 * through layOut() with the same tile width, so the room a tile gets matches the texts drawn in
 * it. That width comes from the view's viewport and not from the option's rectangle, because the
 * cell differs from the tile drawn in it. Clicks and keys end as a check state sent to the model,
 * and a new tick is drawn only once the model's data holds it.
 */
#include "ui/results/picker_tile_delegate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/results/picker_tile_model.h"
#include "ui/results/projection_column_picker.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int inset = 4;
constexpr int boxToText = 14;
constexpr int titleLines = 2;

// Zero when there is no view or it is not a scroll area, as qobject_cast gives null for both;
// tileWidth() still answers at least 1.
int gridWidth(const QWidget* view) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(view);
  return area ? area->viewport()->width() : 0;
}

int tileWidth(const QWidget* view) {
  return std::max(1, static_cast<int>(std::floor(pickerTileWidth(gridWidth(view)))));
}

QStyle* styleOf(const QWidget* view) {
  return view ? view->style() : QApplication::style();
}

QSize boxSize(const QWidget* view) {
  const QStyle* style = styleOf(view);
  return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view),
          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view)};
}

QFont smallFont(QFont font) {
  constexpr double ratio = TypeScale::small / TypeScale::body;
  // A font set in points answers -1 for its pixel size, so each font is scaled in the unit it was
  // set in.
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * ratio))));
  } else {
    font.setPointSizeF(font.pointSizeF() * ratio);
  }
  return font;
}

// Where the texts go in a tile `width` wide whose top left is the origin.
struct TileTexts {
  QRect title;
  QRect subtitle;
  int height = 0;
};

TileTexts layOut(const QStyleOptionViewItem& option, const QModelIndex& index, int width) {
  const QSize box = boxSize(option.widget);
  const int left = inset + box.width() + boxToText;
  // With a box 16 pixels wide in a tile of 228, the texts start at 4 + 16 + 14 = 34 and get 228 -
  // 34 - 4 = 190.
  const int textWidth = std::max(1, width - left - inset);
  const QFontMetrics titleMetrics(option.font);
  const QString title = index.data(Qt::DisplayRole).toString();
  // Measured in a rectangle tall enough for the whole wrapped title, then held to two lines.
  const int titleHeight =
      std::min(titleLines * titleMetrics.lineSpacing(),
               titleMetrics.boundingRect(QRect(0, 0, textWidth, 1 << 16), Qt::TextWordWrap, title).height());
  TileTexts texts{.title = QRect(left, inset, textWidth, titleHeight)};
  int textHeight = titleHeight;
  // Without a note the subtitle rectangle stays null, which is how paint() knows to skip it.
  if (!index.data(PickerTileModel::SubtitleRole).toString().isEmpty()) {
    const int subtitleHeight = QFontMetrics(smallFont(option.font)).lineSpacing();
    texts.subtitle = QRect(left, inset + titleHeight, textWidth, subtitleHeight);
    textHeight += subtitleHeight;
  }
  texts.height = inset + std::max(box.height(), textHeight) + inset;
  return texts;
}

bool isLastOnItsLine(const QModelIndex& index, const QWidget* view) {
  const int perLine = pickerTilesPerLine(gridWidth(view));
  // With three to a line, rows 2 and 5 are last. A final line left short has no such tile and
  // needs none, having room to spare.
  return index.row() % perLine == perLine - 1;
}

}  // namespace

PickerTileDelegate::PickerTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The last tile of a line leaves the line's last pixel free, or the view would wrap it onto the
// next line; it is drawn its full width all the same.
QSize PickerTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = tileWidth(option.widget);
  // In a grid of 700 pixels with tiles of 228, the three cells take 236 + 236 + 227 = 699.
  const int cell = isLastOnItsLine(index, option.widget) ? width - 1 : width + gap;
  return {cell, layOut(option, index, width).height + gap};
}

void PickerTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = tileWidth(option.widget);
  const TileTexts texts = layOut(option, index, width);
  // The cell's height includes the gap that sizeHint() added, so it comes off again here.
  const QRect tile(option.rect.topLeft(), QSize(width, option.rect.height() - gap));
  const QPalette& palette = option.palette;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QColor tint = palette.color(QPalette::Highlight);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const bool hovered = option.state.testFlag(QStyle::State_MouseOver) && option.state.testFlag(QStyle::State_Enabled);
  if (selected || hovered) {
    tint.setAlphaF(selected ? 0.12F : 0.06F);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), 6, 6);
    painter->fillPath(shape, tint);
  }
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
    // The 2 pixel pen is centred on its path, so moving the path in by one pixel keeps the ring
    // inside the tile.
    painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 6, 6);
  }
  painter->restore();

  QStyleOptionViewItem box(option);
  box.rect = QRect(tile.topLeft() + QPoint(inset, inset), boxSize(option.widget));
  // The copied state describes the tile, whose focus, selection and hover are already drawn above;
  // left in, the style could show them on the box too. The enabled flag stays, so a fixed tile
  // gets a disabled box.
  box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus |
                 QStyle::State_Selected | QStyle::State_MouseOver);
  box.state |=
      index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  styleOf(option.widget)->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);

  painter->save();
  painter->setFont(option.font);
  // Naming the Active group keeps the texts of a disabled tile in their normal colours.
  painter->setPen(palette.color(QPalette::Active, QPalette::Text));
  painter->drawText(texts.title.translated(tile.topLeft()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());
  if (!texts.subtitle.isNull()) {
    painter->setFont(smallFont(option.font));
    painter->setPen(palette.color(QPalette::Active, QPalette::PlaceholderText));
    painter->drawText(texts.subtitle.translated(tile.topLeft()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(PickerTileModel::SubtitleRole).toString());
  }
  painter->restore();
}

bool PickerTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // Space and Select as the item views' own check boxes take them; a press only makes the tile
  // current.
  if (event->type() == QEvent::KeyPress) return QStyledItemDelegate::editorEvent(event, model, option, index);
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* release = static_cast<QMouseEvent*>(event);
  const Qt::ItemFlags flags = model->flags(index);
  if (release->button() != Qt::LeftButton || !flags.testFlag(Qt::ItemIsEnabled) ||
      !flags.testFlag(Qt::ItemIsUserCheckable) || !option.rect.contains(release->position().toPoint())) {
    return false;
  }
  const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  // PickerTileModel answers true when it passes the request on, not when the tick has changed.
  return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace kestrova::ui
