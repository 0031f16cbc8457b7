/*
 * Lists the numbered marks of a screenshot beside their labels and reports which one the pointer
 * is over. ScreenshotLegend creates an entry per mark and lays the entries out in one or two
 * columns according to its width. Entries pass their zero-based index to the highlight callback
 * when the pointer enters and no index when it leaves.
 */
#include "ui/dialogs/screenshot_legend.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/dialogs/screenshot_mark_badge.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// One entry: the mark's badge and its label; accessibility tools read "1. <label>".
class LegendEntry : public QWidget {
 public:
  LegendEntry(std::size_t index, const HelpScreenshotMark& mark, ScreenshotLegend::Highlight highlight, QWidget* parent)
      : QWidget(parent), index_(index), highlight_(std::move(highlight)) {
    setObjectName(QStringLiteral("help-faq-example-legend-%1").arg(index));
    const QString label = QString::fromStdString(mark.label);
    // Counted from one for people, while the object name and the callback count from zero: index 0
    // reads "1. <label>".
    setAccessibleName(QStringLiteral("%1. %2").arg(index + 1).arg(label));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::sm + 2);
    row->addWidget(new ScreenshotMarkBadge(static_cast<int>(index) + 1, this), 0, Qt::AlignTop);
    auto* text = plainLabel(label, this);
    text->setWordWrap(true);
    text->setAccessibleName(accessibleName());
    row->addWidget(text, 1);
  }

 protected:
  void enterEvent(QEnterEvent*) override {
    // The callback may be empty, and calling an empty one would throw.
    if (highlight_) highlight_(index_);
  }
  void leaveEvent(QEvent*) override {
    if (highlight_) highlight_(std::nullopt);
  }

 private:
  std::size_t index_;
  ScreenshotLegend::Highlight highlight_;
};

}  // namespace

ScreenshotLegend::ScreenshotLegend(const std::vector<HelpScreenshotMark>& marks, Highlight highlight, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)) {
  setObjectName(QStringLiteral("help-faq-example-legend"));
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(Spacing::xl);
  grid_->setVerticalSpacing(10);
  for (std::size_t i = 0; i < marks.size(); ++i) entries_.push_back(new LegendEntry(i, marks[i], highlight, this));
  // Comes after the loop, since the entries enter the grid only through arrange.
  arrange(2);
}

void ScreenshotLegend::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width() >= twoColumnWidth ? 2 : 1);
}

// Entries fill the rows left to right, each column as wide as the other.
void ScreenshotLegend::arrange(int columns) {
  // Resizing calls this often; the grid is rebuilt only when the number of columns changes.
  if (columns == columns_) return;
  columns_ = columns;
  // Takes the entry out of the layout without deleting it; the legend remains its parent.
  for (QWidget* entry : entries_) grid_->removeWidget(entry);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const int at = static_cast<int>(i);
    // With two columns, entry 3 goes to row 1, column 1; with one column, to row 3, column 0.
    grid_->addWidget(entries_[i], at / columns, at % columns, Qt::AlignTop);
  }
  // Covers both columns even when one is in use, because a stretch left on the second would keep
  // half the width empty.
  for (int column = 0; column < 2; ++column) grid_->setColumnStretch(column, column < columns ? 1 : 0);
}

}  // namespace kestrova::ui
