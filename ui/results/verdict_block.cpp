/*
 * Stacks three labels and refills them whenever a verdict is set, so one block can be reused.
 * Fonts and colours come from the style sheet through dynamic properties: the text roles are fixed
 * at construction, and only the tone changes later.
 */
#include "ui/results/verdict_block.h"

#include <QVBoxLayout>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

// The style sheet's name of a tone's colour.
const char* toneName(app::VerdictTone tone) {
  // There is no default case, so the compiler can warn when a new tone is not handled here.
  switch (tone) {
    case app::VerdictTone::positive: return "positive";
    case app::VerdictTone::caution: return "caution";
    case app::VerdictTone::negative: return "negative";
    case app::VerdictTone::neutral: break;
  }
  return "neutral";
}

QLabel* selectableLabel(QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

VerdictBlock::VerdictBlock(QWidget* parent)
    : QWidget(parent),
      headline_(selectableLabel(this)),
      detail_(selectableLabel(this)),
      footnote_(selectableLabel(this)) {
  headline_->setObjectName(QStringLiteral("verdict-headline"));
  detail_->setObjectName(QStringLiteral("verdict-detail"));
  footnote_->setObjectName(QStringLiteral("verdict-footnote"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The gaps come from the explicit spacers alone. They stay when the detail is hidden, leaving 10
  // + 12 = 22 pixels between headline and footnote.
  layout->setSpacing(0);
  headline_->setProperty("textRole", "headline");
  detail_->setProperty("textRole", "title");
  detail_->setProperty("weight", "bold");
  footnote_->setProperty("textRole", "muted");
  layout->addWidget(headline_);
  layout->addSpacing(10);
  layout->addWidget(detail_);
  layout->addSpacing(12);
  layout->addWidget(footnote_);
}

void VerdictBlock::setVerdict(const app::Verdict& verdict, const std::optional<std::string>& footnote, int maxWidth) {
  headline_->setText(QString::fromStdString(verdict.headline));
  headline_->setMaximumWidth(maxWidth);
  // Visibility follows whether a detail was given, not its text: an empty string still counts as
  // given.
  detail_->setVisible(verdict.detail.has_value());
  detail_->setText(QString::fromStdString(verdict.detail.value_or("")));
  // Set on each call, even without a detail, so a reused block does not keep the tone of its last
  // verdict.
  setStyleProperty(*detail_, "tone", toneName(verdict.tone));
  footnote_->setVisible(footnote.has_value());
  footnote_->setText(QString::fromStdString(footnote.value_or("")));
  footnote_->setMaximumWidth(maxWidth);
}

}  // namespace kestrova::ui
