#include "ui/results/verdict_block.h"

#include <QVBoxLayout>
#include <cmath>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

QLabel* selectableLabel(QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

VerdictBlock::VerdictBlock(const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      headline_(selectableLabel(this)),
      detail_(selectableLabel(this)),
      footnote_(selectableLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  headline_->setProperty("textRole", "headline");
  footnote_->setProperty("textRole", "muted");
  layout->addWidget(headline_);
  layout->addSpacing(10);
  layout->addWidget(detail_);
  layout->addSpacing(12);
  layout->addWidget(footnote_);
}

QColor VerdictBlock::toneColor(const AppTheme& theme, app::VerdictTone tone) {
  switch (tone) {
    case app::VerdictTone::positive: return theme.positiveValue();
    case app::VerdictTone::caution: return theme.cautionValue();
    case app::VerdictTone::negative: return theme.negativeValue();
    case app::VerdictTone::neutral: break;
  }
  return QColor(theme.scheme.onSurfaceVariant);
}

void VerdictBlock::setVerdict(const app::Verdict& verdict, const std::optional<std::string>& footnote, int maxWidth) {
  headline_->setText(QString::fromStdString(verdict.headline));
  headline_->setMaximumWidth(maxWidth);
  detail_->setVisible(verdict.detail.has_value());
  detail_->setText(QString::fromStdString(verdict.detail.value_or("")));
  detail_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                             .arg(toneColor(theme_, verdict.tone).name())
                             .arg(std::lround(TypeScale::title * theme_.fontScale)));
  footnote_->setVisible(footnote.has_value());
  footnote_->setText(QString::fromStdString(footnote.value_or("")));
  footnote_->setMaximumWidth(maxWidth);
}

}  // namespace kestrova::ui
