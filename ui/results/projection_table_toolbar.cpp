#include "ui/results/projection_table_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shaping/plan_metrics.h"
#include "ui/controls/clickable_area.h"
#include "ui/controls/widget_discard.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

// A label that shortens its one line with an ellipsis instead of widening its row.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
  }
  void setFullText(const QString& text) {
    if (text == full_ && !QLabel::text().isEmpty()) return;
    full_ = text;
    setToolTip(plainToolTip(full_));
    setText(isVisible() ? fontMetrics().elidedText(full_, Qt::ElideRight, width()) : full_);
    updateGeometry();
  }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    QLabel::resizeEvent(event);
  }

 private:
  QString full_;
};

ElidedLabel* smallMuted(ElidedLabel* label) {
  label->setProperty("textRole", "small");
  return label;
}

}  // namespace

ProjectionTableToolbar::ProjectionTableToolbar(const ProjectionTableToolbarInput& input, QWidget* parent)
    : QWidget(parent), input_(input) {
  setObjectName(QStringLiteral("projection-table-toolbar-") + input.sectionKey);
  bar_ = new QHBoxLayout(this);
  bar_->setContentsMargins(0, 0, 0, 0);
  bar_->setSpacing(Spacing::sm);

  // The title area folds and unfolds the table, as the arrow at the end does.
  auto* header = new ClickableArea(this);
  header_ = header;
  header->setObjectName(QStringLiteral("projection-table-header-") + input.sectionKey);
  header->setAccessibleName(input.title);
  connect(header, &ClickableArea::clicked, this, &ProjectionTableToolbar::sectionToggled);
  headerColumn_ = new QVBoxLayout(header);
  // Clear of the 2-pixel focus ring at its edge.
  constexpr int inset = Spacing::xs + 2;
  headerColumn_->setContentsMargins(inset, inset, inset, inset);
  headerColumn_->setSpacing(2);
  auto* title = plainLabel(input.title, header);
  title->setProperty("textRole", "label");
  title->setProperty("weight", "bold");
  headerColumn_->addWidget(title);
  bar_->addWidget(header, 1);

  expand_ = new QToolButton(this);
  expand_->setObjectName(QStringLiteral("projection-table-toggle-") + input.sectionKey);
  connect(expand_, &QToolButton::clicked, this, &ProjectionTableToolbar::sectionToggled);
  bar_->addWidget(expand_);
  showSummary();
  showEmptyColumnsNotice();
  showColumnsButton();
}

void ProjectionTableToolbar::setInput(const ProjectionTableToolbarInput& input) {
  if (input == input_) return;
  input_ = input;
  showSummary();
  showEmptyColumnsNotice();
  showColumnsButton();
}

void ProjectionTableToolbar::showSummary() {
  if (input_.expanded) {
    discardWidget(summary_);
    summary_ = nullptr;
  } else if (summary_) {
    static_cast<ElidedLabel*>(summary_)->setFullText(input_.summaryLine);
  } else {
    summary_ = smallMuted(new ElidedLabel(input_.summaryLine, header_));
    summary_->setObjectName(QStringLiteral("projection-table-summary-") + input_.sectionKey);
    headerColumn_->addWidget(summary_);
  }
  expand_->setIcon(icon(input_.expanded ? IconName::chevronUp : IconName::chevronDown, QPalette::PlaceholderText));
  expand_->setToolTip(input_.expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  expand_->setAccessibleName(expand_->toolTip());
}

void ProjectionTableToolbar::showEmptyColumnsNotice() {
  const auto notice =
      input_.expanded ? app::emptyColumnsNotice(input_.emptyColumnCount, input_.showEmptyColumns) : std::nullopt;
  if (!notice) {
    discardWidget(notice_);
    discardWidget(emptyColumnsToggle_);
    notice_ = nullptr;
    emptyColumnsToggle_ = nullptr;
    return;
  }
  if (!notice_) {
    notice_ = smallMuted(new ElidedLabel(QString::fromStdString(*notice), this));
    notice_->setObjectName(QStringLiteral("projection-empty-columns-notice"));
    notice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // After the title.
    bar_->insertWidget(1, notice_, 1);
    emptyColumnsToggle_ = new QPushButton(this);
    emptyColumnsToggle_->setObjectName(QStringLiteral("projection-empty-columns-toggle"));
    emptyColumnsToggle_->setProperty("variant", "text");
    connect(emptyColumnsToggle_, &QPushButton::clicked, this, &ProjectionTableToolbar::showEmptyColumnsToggled);
    bar_->insertWidget(2, emptyColumnsToggle_);
  }
  static_cast<ElidedLabel*>(notice_)->setFullText(QString::fromStdString(*notice));
  emptyColumnsToggle_->setText(input_.showEmptyColumns ? QStringLiteral("Hide") : QStringLiteral("Show"));
}

void ProjectionTableToolbar::showColumnsButton() {
  if (!input_.expanded) {
    discardWidget(columns_);
    columns_ = nullptr;
    return;
  }
  if (columns_) return;
  columns_ = new QPushButton(icon(IconName::viewColumns, QPalette::Highlight, 18), QStringLiteral("Columns"), this);
  columns_->setObjectName(QStringLiteral("projection-columns-button"));
  columns_->setProperty("variant", "text");
  columns_->setIconSize(QSize(18, 18));
  connect(columns_, &QPushButton::clicked, this, &ProjectionTableToolbar::columnsRequested);
  // Just before the arrow.
  bar_->insertWidget(bar_->indexOf(expand_), columns_);
}

}  // namespace kestrova::ui
