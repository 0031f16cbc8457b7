/*
 * Turns a legacy value estimate into display texts and lays them out as a framed row, figures on
 * the left and the note on the right. legacyValueCalloutText makes the wording without any widget;
 * it converts the estimate, and the saved plan's if there is one, through legacyDisplayValue
 * before taking their difference. The constructor calls it once and puts the results into labels.
 * The class takes no input afterwards, so other figures need a new callout.
 */
#include "ui/results/legacy_value_callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

// At an index of 2, 2,500,000 becomes 1,250,000 in today's money. The check for 0 comes before the
// division, which would otherwise give infinity or NaN.
double legacyDisplayValue(app::MoneyDisplayMode mode, double netOfTaxLegacyValue, double relativeInflationIndex) {
  if (mode != app::MoneyDisplayMode::todayMoney || relativeInflationIndex == 0) return netOfTaxLegacyValue;
  return netOfTaxLegacyValue / relativeInflationIndex;
}

LegacyValueCalloutText legacyValueCalloutText(const LegacyValueCalloutInput& input) {
  const double shown = legacyDisplayValue(input.mode, input.estimate.netOfTaxLegacyValue, input.relativeInflationIndex);
  LegacyValueCalloutText text{.value = app::formatCurrencyCompact(shown)};
  if (input.baselineEstimate) {
    // Each side is converted before subtracting, as the two plans may have different indexes:
    // 2,500,000 / 1 less 3,000,000 / 2 is a gain of 1,000,000.
    const double saved =
        legacyDisplayValue(input.mode, input.baselineEstimate->netOfTaxLegacyValue,
                           input.baselineRelativeInflationIndex.value_or(input.relativeInflationIndex));
    if (const auto delta = app::formatSignedDelta(app::formatCurrencyCompact, shown - saved)) {
      text.change = *delta + " vs saved plan";
      // The sign is read from the formatted text, not from the number, so the colour chosen from
      // it agrees with the wording.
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
  const LegacyValueCalloutText text = legacyValueCalloutText(input);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  row->setSpacing(Spacing::lg);
  auto* left = new QVBoxLayout;
  left->setSpacing(Spacing::xs);
  auto* caption = plainLabel(QStringLiteral("Legacy value (net of tax)"), this);
  caption->setProperty("textRole", "small");
  left->addWidget(caption);
  auto* figures = new QHBoxLayout;
  figures->setSpacing(Spacing::sm);
  value_ = plainLabel(QString::fromStdString(text.value), this);
  value_->setObjectName(QStringLiteral("legacy-value-amount"));
  value_->setProperty("textRole", "title");
  value_->setProperty("weight", "bold");
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  figures->addWidget(value_, 0, Qt::AlignBaseline);
  // Without a change no label is made and change_ stays null, so callers of change() must check
  // it.
  if (text.change) {
    change_ = plainLabel(QString::fromStdString(*text.change), this);
    change_->setObjectName(QStringLiteral("legacy-value-change"));
    change_->setProperty("textRole", "small");
    change_->setProperty("tone", text.changeIsNegative ? "negative" : "positive");
    change_->setProperty("weight", "semibold");
    figures->addWidget(change_, 0, Qt::AlignBaseline);
  }
  figures->addStretch(1);
  left->addLayout(figures);
  row->addLayout(left, 1);
  note_ = plainLabel(QString::fromStdString(text.note), this);
  note_->setObjectName(QStringLiteral("legacy-value-note"));
  note_->setProperty("textRole", "small");
  note_->setWordWrap(true);
  // The wrapped note keeps this width; the left column, with stretch 1, takes the rest of the row.
  note_->setFixedWidth(240);
  row->addWidget(note_);
}

}  // namespace kestrova::ui
