/*
 * Keeps a plan item's start and end dates in step with two date fields, a problem line and the
 * form's snapshot. The stored dates are the single source: the fields are filled from them, an
 * edit is written back to them, and snapshots read them rather than the fields. Code that alters
 * the dates directly has to call refreshDates for the fields to follow. The problem line stays
 * hidden until a save fails to resolve the plan's links.
 */
#include "ui/editors/plan_item_form.h"

#include <QHBoxLayout>

#include "ui/controls/anchored_date_field.h"
#include "ui/controls/flow_layout.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

const QString startLabel = QStringLiteral("Start date");
const QString endLabel = QStringLiteral("End date");

}  // namespace

PlanItemForm::PlanItemForm(const QString& key, PlanItemFormContext context, ItemDates dates,
                           std::function<void()> onCancel, QWidget* parent)
    : ItemForm(key, std::move(onCancel), parent),
      context_(std::move(context)),
      dates_(std::move(dates)),
      error_(plainLabel(this)) {
  error_->setObjectName(key + QStringLiteral("-error"));
  error_->setProperty("textRole", "error");
  error_->setWordWrap(true);
  error_->hide();
}

// Asks preferredUserId, which is virtual, so this must not run from the base constructor, where an
// override would not be reached.
QWidget* PlanItemForm::dateFields() {
  auto* row = new QWidget(this);
  auto* flow = new FlowLayout(Spacing::xl, Spacing::lg, row);
  // Reads the dates at the time of the call and hands over a copy of the household, or none when
  // the context has none.
  const auto input = [this](bool start) {
    return AnchoredDateField::Input{
        .date = start ? dates_.start : dates_.end,
        .anchor = start ? dates_.startAnchor : dates_.endAnchor,
        .plan = context_.plan,
        .userContext = context_.household ? std::optional(*context_.household) : std::nullopt,
        .preferredUserId = preferredUserId()};
  };
  startField_ = new AnchoredDateField(
      startLabel, input(true), [this](auto date, auto anchor) { datesChanged(true, date, anchor); }, row);
  endField_ = new AnchoredDateField(
      endLabel, input(false), [this](auto date, auto anchor) { datesChanged(false, date, anchor); }, row);
  flow->addWidget(startField_);
  flow->addWidget(endField_);
  return row;
}

// Date and anchor are replaced together, so an edit that comes without an anchor also removes the
// former link.
void PlanItemForm::datesChanged(bool start, std::optional<engine::DateTime> date,
                                std::optional<engine::RetirementAnchor> anchor) {
  (start ? dates_.start : dates_.end) = date;
  (start ? dates_.startAnchor : dates_.endAnchor) = anchor;
  // The message belonged to the dates as they were at the last save, so an edit clears it before
  // the change is announced.
  setProblem(false);
  changed();
}

void PlanItemForm::refreshDates() {
  // Nothing to refresh until dateFields has run; it makes both fields together, so testing one is
  // enough.
  if (!startField_) return;
  const std::optional<engine::UserAccountContext> household =
      context_.household ? std::optional(*context_.household) : std::nullopt;
  startField_->setInput({dates_.start, dates_.startAnchor, context_.plan, household, preferredUserId()});
  endField_->setInput({dates_.end, dates_.endAnchor, context_.plan, household, preferredUserId()});
}

void PlanItemForm::setProblem(bool shown) {
  error_->setText(shown ? QString::fromUtf8(Texts::retirementDatesProblem) : QString());
  error_->setVisible(shown);
}

// Records links as well as dates, so linking a date to retirement counts as a change even if the
// date itself stays the same.
void PlanItemForm::appendDatesSnapshot(FormSnapshot& snapshot) const {
  snapshot.emplace_back("start", dateSnapshotText(dates_.start));
  snapshot.emplace_back("end", dateSnapshotText(dates_.end));
  snapshot.emplace_back("startAnchor", anchorText(dates_.startAnchor));
  snapshot.emplace_back("endAnchor", anchorText(dates_.endAnchor));
}

// An anchor's JSON text is never empty, so empty text stands for no link without ambiguity.
QString anchorText(const std::optional<engine::DateAnchor>& anchor) {
  return anchor ? QString::fromStdString(anchor->toJson().dump()) : QString();
}

QString dateSnapshotText(const std::optional<engine::DateTime>& date) {
  return date ? QString::fromStdString(date->toIso8601String()) : QString();
}

}  // namespace kestrova::ui
