/*
 * Draws one table model as a header and a body, each split into two views that hide each other's
 * columns. When the model signals columnsSet, relayout sizes the parts of both pieces from the
 * same column widths. A sideways wheel over the body moves the body's own hidden scroll bar, while
 * the header only emits scrollRequested. ProjectionTableScrollSyncer passes that request to the
 * body, then copies the resulting offset to the header and the host's bar. The body's scroll bar
 * thus holds the range that limits all three.
 */
#include "ui/results/projection_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <cmath>

#include "ui/results/projection_table_scrolling.h"
#include "ui/text/delayed_tool_tip.h"

namespace kestrova::ui {
namespace {

constexpr int cellInset = 10;
constexpr int headerToolTipDelayMs = 300;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor accentColor(int accent, const ProjectionTableColors& colors) {
  switch (static_cast<ProjectionCellAccent>(accent)) {
    case ProjectionCellAccent::positive: return colors.positive;
    case ProjectionCellAccent::negative: return colors.negative;
    case ProjectionCellAccent::none: break;
  }
  // An accent that matches no coloured case ends here as well, in the plain text colour.
  return colors.text;
}

bool isFrozen(const ProjectionTableModel& model, int column) {
  return model.headerData(column, Qt::Horizontal, ProjectionTableModel::FrozenRole).toBool();
}

int columnWidth(const ProjectionTableModel& model, int column) {
  // Rounds up so that a fractional width never loses part of a pixel: 80.2 becomes 81.
  return static_cast<int>(std::ceil(model.columns().columns.at(static_cast<size_t>(column)).width));
}

// Shows only the frozen or only the scrolling columns, at their widths; returns the shown width.
int showColumns(const ProjectionTableModel& model, bool frozen, const std::function<void(int, bool, int)>& apply) {
  int width = 0;
  for (int column = 0; column < model.columnCount(); ++column) {
    const bool shown = isFrozen(model, column) == frozen;
    // The callback also runs for the columns to hide, so a column that changes sides after new
    // columns are set leaves the one part and appears in the other. Only shown columns count
    // towards the width.
    apply(column, shown, columnWidth(model, column));
    if (shown) width += columnWidth(model, column);
  }
  return width;
}

// Draws a cell: its text and, when it has one, the smaller second line under it; the hovered
// row tinted and a faded line under every row but the last.
class ProjectionCellDelegate : public QStyledItemDelegate {
 public:
  ProjectionCellDelegate(const ProjectionTableFonts& fonts, const ProjectionTableColors& colors,
                         std::function<int()> hoveredRow, QObject* parent)
      : QStyledItemDelegate(parent), fonts_(fonts), colors_(colors), hoveredRow_(std::move(hoveredRow)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QRect rect = option.rect;
    // The row is asked for at paint time, so after a hover change a repaint is enough and the
    // delegate keeps no state of its own.
    if (index.row() == hoveredRow_()) painter->fillRect(rect, colors_.hover);
    if (index.row() + 1 < index.model()->rowCount()) {
      painter->setPen(colors_.rowDivider);
      // QRect's bottom is the last pixel row inside the cell, so the line stays within its own
      // row.
      painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    // Only the horizontal part is taken from the model; vertical centring is added at each
    // drawText.
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    const QRect inner = rect.adjusted(cellInset, 0, -cellInset, 0);
    QFont cellFont = fonts_.cell;
    if (const QVariant weight = index.data(ProjectionTableModel::WeightRole); weight.isValid()) {
      cellFont.setWeight(static_cast<QFont::Weight>(weight.toInt()));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant delta = index.data(ProjectionTableModel::DeltaRole);
    const QFontMetrics cellMetrics(cellFont);
    painter->setFont(cellFont);
    painter->setPen(accentColor(index.data(ProjectionTableModel::AccentRole).toInt(), colors_));
    if (!delta.isValid()) {
      painter->drawText(inner, alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
      const QFontMetrics deltaMetrics(fonts_.delta);
      const int total = cellMetrics.height() + deltaMetrics.height();
      // The two lines are centred as one block. With line heights of 16 and 12 in a cell 40 high,
      // the first line starts at (40 - 28) / 2 = 6 and the second at 6 + 16 = 22.
      const int top = inner.top() + (inner.height() - total) / 2;
      painter->drawText(QRect(inner.left(), top, inner.width(), cellMetrics.height()),
                        alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
      painter->setFont(fonts_.delta);
      painter->setPen(accentColor(index.data(ProjectionTableModel::DeltaAccentRole).toInt(), colors_));
      painter->drawText(QRect(inner.left(), top + cellMetrics.height(), inner.width(), deltaMetrics.height()),
                        alignment | Qt::AlignVCenter | Qt::TextSingleLine, delta.toString());
    }
    painter->restore();
  }

 private:
  ProjectionTableFonts fonts_;
  ProjectionTableColors colors_;
  std::function<int()> hoveredRow_;
};

QHeaderView* makeHeaderPart(ProjectionTableModel* model, const ProjectionTableFonts& fonts, const QString& name,
                            QWidget* parent) {
  auto* header = new QHeaderView(Qt::Horizontal, parent);
  header->setObjectName(name);
  header->setModel(model);
  header->setSectionsMovable(false);
  header->setSectionsClickable(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setStretchLastSection(false);
  header->setFont(fonts.header);
  // Lowers the minimum that Qt would otherwise take from the font or style, so narrow columns can
  // keep their given width.
  header->setMinimumSectionSize(1);
  header->setTextElideMode(Qt::ElideNone);
  header->setFocusPolicy(Qt::NoFocus);
  showToolTipsAfter(*header->viewport(), headerToolTipDelayMs, [header](QPoint at) {
    // The index is -1 beyond the last section, where there is no column to describe.
    const int column = header->logicalIndexAt(at);
    return column < 0 ? QString() : header->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
  });
  return header;
}

QTableView* makeBodyPart(ProjectionTableModel* model, const QString& name, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->horizontalHeader()->hide();
  view->verticalHeader()->hide();
  view->horizontalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->setShowGrid(false);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFocusPolicy(Qt::NoFocus);
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Per-pixel mode makes the scroll bar's value a pixel offset, the unit that the header's
  // setOffset and the wheel delta use. Per-item mode would count columns instead.
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setMouseTracking(true);
  // Without tracking, mouse moves arrive only while a button is held, and the row highlight would
  // not follow the pointer.
  view->viewport()->setMouseTracking(true);
  return view;
}

int sidewaysWheelDelta(const QWheelEvent& wheel) {
  return sidewaysWheelPixels(wheel.angleDelta(), wheel.pixelDelta(), wheel.modifiers());
}

}  // namespace

ProjectionTableColors ProjectionTableColors::of(const AppTheme& theme) {
  const ColorScheme& s = theme.scheme;
  // The values fill the struct in the order of its fields: text, hover, row divider, positive,
  // negative.
  return {QColor(s.onSurface), withAlpha(QColor(s.primary), 0.07), withAlpha(QColor(s.outlineVariant), 0.5),
          theme.positiveValue(), theme.negativeValue()};
}

ProjectionTableHeader::ProjectionTableHeader(ProjectionTableModel* model, const ProjectionTableFonts& fonts,
                                             double textScale, QWidget* parent)
    : QWidget(parent),
      model_(model),
      frozen_(makeHeaderPart(model, fonts, QStringLiteral("projection-header-frozen"), this)),
      scrolling_(makeHeaderPart(model, fonts, QStringLiteral("projection-header-scrolling"), this)),
      textScale_(textScale) {
  setObjectName(QStringLiteral("projection-table-header"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(frozen_);
  layout->addWidget(scrolling_, 1);
  setProperty("tablePart", "header");
  frozen_->setProperty("frozen", true);
  scrolling_->viewport()->installEventFilter(this);
  scrolling_->installEventFilter(this);
  connect(model, &ProjectionTableModel::columnsSet, this, &ProjectionTableHeader::relayout);
  // The signal only reports later changes, so columns already in the model need this first call.
  relayout();
}

void ProjectionTableHeader::relayout() {
  const int height = static_cast<int>(std::lround(projectionTableHeaderHeight(textScale_)));
  setVisible(model_->columnCount() > 0);
  setFixedHeight(height);
  for (QHeaderView* part : {frozen_, scrolling_}) {
    const bool frozenPart = part == frozen_;
    const int width = showColumns(*model_, frozenPart, [&](int column, bool shown, int columnWidth) {
      part->setSectionHidden(column, !shown);
      part->resizeSection(column, columnWidth);
    });
    // The body adds the same extra pixel to its frozen part, so the scrolling columns of both
    // pieces begin at the same x. Change the two together.
    if (frozenPart) part->setFixedWidth(width + 1);
  }
}

int ProjectionTableHeader::offset() const {
  return scrolling_->offset();
}

void ProjectionTableHeader::setOffset(int offset) {
  // QHeaderView takes the offset as given and does not limit it to the content, so pass one that
  // the body's scroll bar has already clamped.
  scrolling_->setOffset(offset);
}

bool ProjectionTableHeader::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const int sideways = sidewaysWheelDelta(*static_cast<QWheelEvent*>(event));
    // Zero means the wheel did not turn sideways; the event then goes on, so that the page can use
    // it to scroll up or down.
    if (sideways != 0) {
      // The header does not move itself, because the range is the body's; the new position comes
      // back through setOffset.
      emit scrollRequested(sideways);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

ProjectionTableBody::ProjectionTableBody(ProjectionTableModel* model, const ProjectionTableFonts& fonts,
                                         const ProjectionTableColors& colors, double textScale, QWidget* parent)
    : QWidget(parent),
      model_(model),
      frozen_(makeBodyPart(model, QStringLiteral("projection-frozen-body"), this)),
      scrolling_(makeBodyPart(model, QStringLiteral("projection-scrolling-body"), this)),
      textScale_(textScale) {
  setObjectName(QStringLiteral("projection-table-body"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(frozen_, 0, Qt::AlignTop);
  layout->addWidget(scrolling_, 1, Qt::AlignTop);
  // The host shows the sideways scroll bar where the user can reach it; the parts keep only its range.
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrolling_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setProperty("tablePart", "body");
  frozen_->setProperty("frozen", true);
  for (QTableView* part : {frozen_, scrolling_}) {
    // A view does not own its delegate, so each part gets one with itself as parent. Both read the
    // same hoveredRow_, which lights the row across the split.
    part->setItemDelegate(new ProjectionCellDelegate(
        fonts, colors, [this] { return hoveredRow_; }, part));
    part->viewport()->installEventFilter(this);
  }
  // Replaces the NoFocus from makeBodyPart for this part alone, which makes the table a single Tab
  // stop.
  scrolling_->setFocusPolicy(Qt::StrongFocus);
  // Fires for any move of the bar, whether from setOffset, the wheel or the keyboard, so listeners
  // need only this signal.
  connect(scrolling_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ProjectionTableBody::offsetChanged);
  connect(model, &ProjectionTableModel::columnsSet, this, &ProjectionTableBody::relayout);
  relayout();
}

void ProjectionTableBody::relayout() {
  setVisible(model_->columnCount() > 0);
  const std::vector<int> heights = projectionTableRowHeights(model_->columns().columns, textScale_);
  int total = 0;
  for (int height : heights) total += height;
  for (QTableView* part : {frozen_, scrolling_}) {
    const bool frozenPart = part == frozen_;
    const int width = showColumns(*model_, frozenPart, [&](int column, bool shown, int columnWidth) {
      part->setColumnHidden(column, !shown);
      part->setColumnWidth(column, columnWidth);
    });
    // Both parts take the same heights, or the rows would not line up across the split.
    for (size_t row = 0; row < heights.size(); ++row) part->setRowHeight(static_cast<int>(row), heights[row]);
    if (frozenPart) part->setFixedWidth(width + 1);
  }
  // Each part is as tall as its rows together, so neither scrolls vertically and the surrounding
  // page does it.
  frozen_->setFixedHeight(total);
  scrolling_->setFixedHeight(total);
  setFixedHeight(total);
}

int ProjectionTableBody::offset() const {
  return scrolling_->horizontalScrollBar()->value();
}

void ProjectionTableBody::setOffset(int offset) {
  // The scroll bar clamps the value to its range, so an offset past either end stops there; read
  // offset() for the result.
  scrolling_->horizontalScrollBar()->setValue(offset);
}

void ProjectionTableBody::setAccessibleTitle(const QString& title) {
  setAccessibleName(title);
  frozen_->setAccessibleName(title);
  scrolling_->setAccessibleName(title);
}

void ProjectionTableBody::setHoveredRow(int row) {
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  // Both viewports repaint whole, since the old row must lose its tint and the new one gain it in
  // each part.
  frozen_->viewport()->update();
  scrolling_->viewport()->update();
}

bool ProjectionTableBody::eventFilter(QObject* watched, QEvent* event) {
  QTableView* part = watched == frozen_->viewport()      ? frozen_
                     : watched == scrolling_->viewport() ? scrolling_
                                                         : nullptr;
  if (part != nullptr) {
    if (event->type() == QEvent::Wheel) {
      const int sideways = sidewaysWheelDelta(*static_cast<QWheelEvent*>(event));
      if (sideways != 0) {
        setOffset(offset() + sideways);
        return true;
      }
    } else if (event->type() == QEvent::MouseMove) {
      // The position is relative to the watched viewport, as rowAt expects; below the last row it
      // gives -1, which clears the highlight.
      setHoveredRow(part->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y()));
    } else if (event->type() == QEvent::Leave) {
      setHoveredRow(-1);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The widgets are not owned: QPointers turn null when their widget is deleted.
ProjectionTableScrollSyncer::ProjectionTableScrollSyncer(ProjectionTableHeader* header, ProjectionTableBody* body,
                                                         QScrollBar* bar, QObject* parent)
    : QObject(parent), header_(header), body_(body), bar_(bar) {
  connect(body, &ProjectionTableBody::offsetChanged, this, [this](int offset) {
    // This sets off the bar's valueChanged, which calls the body's setOffset with the value it
    // already has. A scroll bar signals only real changes, so the round ends there.
    if (bar_) bar_->setValue(offset);
    // While a header request is being handled, syncing_ leaves the header to that handler.
    if (syncing_ || !header_ || header_->offset() == offset) return;
    syncing_ = true;
    header_->setOffset(offset);
    syncing_ = false;
  });
  connect(header, &ProjectionTableHeader::scrollRequested, this, [this](int delta) {
    if (syncing_ || !body_) return;
    syncing_ = true;
    body_->setOffset(body_->offset() + delta);
    // Reads the offset back instead of adding delta to the header's own. With the body at 280 of
    // at most 300 and a delta of 50, both end at 300 and not at 330.
    header_->setOffset(body_->offset());
    syncing_ = false;
  });
  const QScrollBar* range = body->scrollingPart()->horizontalScrollBar();
  const auto followRange = [this, range] {
    if (!bar_) return;
    bar_->setSingleStep(range->singleStep());
    bar_->setPageStep(range->pageStep());
    // The range must be set before the value: a bar still limited to 100 would cut a value of 250
    // down to 100.
    bar_->setRange(range->minimum(), range->maximum());
    bar_->setValue(range->value());
  };
  connect(range, &QScrollBar::rangeChanged, this, followRange);
  // rangeChanged tells only of later changes, so the present range is copied once by hand.
  followRange();
  // A drag of the host's bar moves the body alone; the header follows through offsetChanged.
  connect(bar, &QScrollBar::valueChanged, this, [this](int offset) {
    if (body_) body_->setOffset(offset);
  });
}

}  // namespace kestrova::ui
