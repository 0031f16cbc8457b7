#include "ui/editors/entry_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

// The theme's primary colour at 6 % opacity.
QColor hoverTint(const QWidget& widget) {
  QColor tint = widget.palette().color(QPalette::Highlight);
  tint.setAlphaF(0.06);
  return tint;
}

}  // namespace

EntryTable::EntryTable(QWidget* parent)
    : QWidget(parent), table_(new HoverableDataTable({}, {}, hoverTint(*this), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->installEventFilter(this);
  fitHeight();
}

void EntryTable::setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows) {
  table_->setEntries(std::move(columns), std::move(rows));
  fitHeight();
}

// The tint follows the theme.
void EntryTable::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
    table_->setHoverTint(hoverTint(*this));
}

bool EntryTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    QTimer::singleShot(0, this, [this] { fitHeight(); });
  }
  return QWidget::eventFilter(watched, event);
}

// As tall as its header and rows, so the card around it ends with the last row.
void EntryTable::fitHeight() {
  int height = table_->horizontalHeader()->height() + table_->verticalHeader()->length() + 2 * table_->frameWidth();
  // Columns wider than the card scroll sideways, under the last row.
  if (table_->horizontalScrollBar()->maximum() > 0) height += table_->horizontalScrollBar()->sizeHint().height();
  if (table_->height() != height) table_->setFixedHeight(height);
}

}  // namespace kestrova::ui
