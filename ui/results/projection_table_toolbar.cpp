/*
 * Builds the bar above a projection table from one input, read once in the constructor. The title
 * area and the arrow are there in both states; folded, the title carries a summary line, and
 * unfolded, the bar adds the empty-columns notice and the column picker. Clicks change nothing
 * here: they go out as the toolbar's own signals, and the receiver decides what follows.
 */
#include "ui/results/projection_table_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shaping/plan_metrics.h"
#include "ui/controls/clickable_area.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

// A label that shortens its one line with an ellipsis instead of widening its row.
class ElidedLabel : public QLabel {
 public:
  // Keeps the whole text in full_, because the label's own text is replaced by the shortened one.
  // The tooltip keeps the whole text within reach.
  ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    setTextFormat(Qt::PlainText);
    setToolTip(plainToolTip(full_));
    setMinimumWidth(0);
    // Ignored lets the layout make the label narrower than its text; a plain QLabel would hold the
    // row at least as wide as its line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(full_);
  }
  // Measures the whole text, so a label already shortened doesn't report its shortened width as
  // the one it wants.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // Shortens from full_ each time, so widening the label brings the hidden words back.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    QLabel::resizeEvent(event);
  }

 private:
  QString full_;
};

// Returns the label it was given, so that creating and styling fit in one expression.
QLabel* smallMuted(QLabel* label) {
  label->setProperty("textRole", "small");
  return label;
}

}  // namespace

ProjectionTableToolbar::ProjectionTableToolbar(const ProjectionTableToolbarInput& input, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("projection-table-toolbar-") + input.sectionKey);
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(Spacing::sm);

  // The title area folds and unfolds the table, as the arrow at the end does.
  auto* header = new ClickableArea(this);
  header->setObjectName(QStringLiteral("projection-table-header-") + input.sectionKey);
  header->setAccessibleName(input.title);
  connect(header, &ClickableArea::clicked, this, &ProjectionTableToolbar::sectionToggled);
  auto* headerColumn = new QVBoxLayout(header);
  // Clear of the 2-pixel focus ring at its edge.
  constexpr int inset = Spacing::xs + 2;
  headerColumn->setContentsMargins(inset, inset, inset, inset);
  headerColumn->setSpacing(2);
  auto* title = plainLabel(input.title, header);
  title->setProperty("textRole", "label");
  title->setProperty("weight", "bold");
  headerColumn->addWidget(title);
  if (!input.expanded) {
    auto* summary = smallMuted(new ElidedLabel(input.summaryLine, header));
    summary->setObjectName(QStringLiteral("projection-table-summary-") + input.sectionKey);
    headerColumn->addWidget(summary);
  }
  // The stretch gives the title area the spare width and keeps the buttons at the right end. A
  // notice has the same stretch, so the two share that width.
  bar->addWidget(header, 1);

  if (input.expanded) {
    // Without a notice text there is no Show or Hide button either.
    if (const auto notice = app::emptyColumnsNotice(input.emptyColumnCount, input.showEmptyColumns)) {
      auto* noticeLabel = smallMuted(new ElidedLabel(QString::fromStdString(*notice), this));
      noticeLabel->setObjectName(QStringLiteral("projection-empty-columns-notice"));
      noticeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      bar->addWidget(noticeLabel, 1);
      auto* toggle = new QPushButton(input.showEmptyColumns ? QStringLiteral("Hide") : QStringLiteral("Show"), this);
      toggle->setObjectName(QStringLiteral("projection-empty-columns-toggle"));
      toggle->setProperty("variant", "text");
      connect(toggle, &QPushButton::clicked, this, &ProjectionTableToolbar::showEmptyColumnsToggled);
      bar->addWidget(toggle);
    }
    auto* picker =
        new QPushButton(icon(IconName::viewColumns, QPalette::Highlight, 18), QStringLiteral("Columns"), this);
    picker->setObjectName(QStringLiteral("projection-columns-button"));
    picker->setProperty("variant", "text");
    picker->setIconSize(QSize(18, 18));
    connect(picker, &QPushButton::clicked, this, &ProjectionTableToolbar::columnsRequested);
    bar->addWidget(picker);
  }

  auto* expand = new QToolButton(this);
  expand->setObjectName(QStringLiteral("projection-table-toggle-") + input.sectionKey);
  expand->setIcon(icon(input.expanded ? IconName::chevronUp : IconName::chevronDown, QPalette::PlaceholderText));
  expand->setToolTip(input.expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  // The button has only an icon, so screen readers need a name; it is the tooltip's word and
  // changes with the state.
  expand->setAccessibleName(expand->toolTip());
  // Sends the same signal as the title area, so a receiver handles folding once for both.
  connect(expand, &QToolButton::clicked, this, &ProjectionTableToolbar::sectionToggled);
  bar->addWidget(expand);
}

}  // namespace kestrova::ui
