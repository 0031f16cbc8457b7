#include "ui/editors/entry_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

bool sameCells(const std::vector<DataRow>& a, const std::vector<DataRow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const DataRow& x, const DataRow& y) { return x.cells == y.cells; });
}

std::vector<QString> labelsOf(const std::vector<DataColumn>& columns) {
  std::vector<QString> labels;
  for (const DataColumn& column : columns) labels.push_back(column.label);
  return labels;
}

// The theme's primary colour at 6 % opacity.
QColor hoverTint(const QWidget& widget) {
  QColor tint = widget.palette().color(QPalette::Highlight);
  tint.setAlphaF(0.06);
  return tint;
}

}  // namespace

EntryTable::EntryTable(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
}

void EntryTable::setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows) {
  std::vector<QString> labels = labelsOf(columns);
  const bool same = table_ && labels == columnLabels_ && sameCells(rows, rows_);
  rows_ = std::move(rows);
  if (same) return;
  columnLabels_ = std::move(labels);
  // The old table may be running the action that brought the new rows: it goes on a later turn.
  if (table_) {
    layout_->removeWidget(table_);
    table_->hide();
    table_->deleteLater();
  }
  std::vector<DataRow> shown;
  for (size_t i = 0; i < rows_.size(); ++i) {
    shown.push_back(
        {rows_[i].cells, [this, i] { runRow(i, &DataRow::onEdit); }, [this, i] { runRow(i, &DataRow::onDelete); }});
  }
  table_ = new HoverableDataTable(std::move(columns), std::move(shown), hoverTint(*this), this);
  layout_->addWidget(table_);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->installEventFilter(this);
  table_->show();
  fitHeight();
}

bool EntryTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    QTimer::singleShot(0, this, [this] { fitHeight(); });
  }
  return QWidget::eventFilter(watched, event);
}

// As tall as its header and rows, so the card around it ends with the last row.
void EntryTable::fitHeight() {
  if (!table_) return;
  int height = table_->horizontalHeader()->height() + table_->verticalHeader()->length() + 2 * table_->frameWidth();
  // Columns wider than the card scroll sideways, under the last row.
  if (table_->horizontalScrollBar()->maximum() > 0) height += table_->horizontalScrollBar()->sizeHint().height();
  if (table_->height() != height) table_->setFixedHeight(height);
}

void EntryTable::runRow(size_t index, std::function<void()> DataRow::*action) const {
  if (index >= rows_.size()) return;
  const std::function<void()> run = rows_[index].*action;
  if (run) run();
}

}  // namespace kestrova::ui
