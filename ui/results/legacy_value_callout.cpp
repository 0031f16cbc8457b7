#include "ui/results/legacy_value_callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "ui/controls/widget_discard.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {

double legacyDisplayValue(app::MoneyDisplayMode mode, double netOfTaxLegacyValue, double relativeInflationIndex) {
  if (mode != app::MoneyDisplayMode::todayMoney || relativeInflationIndex == 0) return netOfTaxLegacyValue;
  return netOfTaxLegacyValue / relativeInflationIndex;
}

LegacyValueCalloutText legacyValueCalloutText(const LegacyValueCalloutInput& input) {
  const double shown = legacyDisplayValue(input.mode, input.estimate.netOfTaxLegacyValue, input.relativeInflationIndex);
  LegacyValueCalloutText text{.value = app::formatCurrencyCompact(shown)};
  if (input.baselineEstimate) {
    const double saved =
        legacyDisplayValue(input.mode, input.baselineEstimate->netOfTaxLegacyValue,
                           input.baselineRelativeInflationIndex.value_or(input.relativeInflationIndex));
    if (const auto delta = app::formatSignedDelta(app::formatCurrencyCompact, shown - saved)) {
      text.change = *delta + " vs saved plan";
      text.changeIsNegative = delta->starts_with('-');
    }
  }
  // The balance is the estimate's own nominal amount in both display modes.
  text.note = "Estimate: traditional (tax-deferred) balance of " +
              app::formatCurrencyCompact(input.estimate.taxDeferredBalance) + " drawn down over " +
              std::to_string(input.estimate.distributionYears) + " years, taxed at " +
              std::to_string(input.estimate.taxYear) + " federal rates only (no state or estate tax).";
  return text;
}

LegacyValueCallout::LegacyValueCallout(const LegacyValueCalloutInput& input, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("legacy-value-callout"));
  setProperty("surface", "callout");

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  row->setSpacing(Spacing::lg);
  auto* left = new QVBoxLayout;
  left->setSpacing(Spacing::xs);
  auto* caption = plainLabel(QStringLiteral("Legacy value (net of tax)"), this);
  caption->setProperty("textRole", "small");
  left->addWidget(caption);
  figures_ = new QHBoxLayout;
  figures_->setSpacing(Spacing::sm);
  value_ = plainLabel(this);
  value_->setObjectName(QStringLiteral("legacy-value-amount"));
  value_->setProperty("textRole", "title");
  value_->setProperty("weight", "bold");
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  figures_->addWidget(value_, 0, Qt::AlignBaseline);
  figures_->addStretch(1);
  left->addLayout(figures_);
  row->addLayout(left, 1);
  note_ = plainLabel(this);
  note_->setObjectName(QStringLiteral("legacy-value-note"));
  note_->setProperty("textRole", "small");
  note_->setWordWrap(true);
  note_->setFixedWidth(240);
  row->addWidget(note_);
  setInput(input);
}

void LegacyValueCallout::setInput(const LegacyValueCalloutInput& input) {
  const LegacyValueCalloutText text = legacyValueCalloutText(input);
  value_->setText(QString::fromStdString(text.value));
  note_->setText(QString::fromStdString(text.note));
  if (!text.change) {
    discardWidget(change_);
    change_ = nullptr;
    return;
  }
  if (!change_) {
    change_ = plainLabel(this);
    change_->setObjectName(QStringLiteral("legacy-value-change"));
    change_->setProperty("textRole", "small");
    change_->setProperty("weight", "semibold");
    // Beside the value, before the stretch.
    figures_->insertWidget(1, change_, 0, Qt::AlignBaseline);
  }
  change_->setText(QString::fromStdString(*text.change));
  setStyleProperty(*change_, "tone", text.changeIsNegative ? "negative" : "positive");
}

}  // namespace kestrova::ui
