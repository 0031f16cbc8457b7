/*
 * Edits a plan's prior tax returns as rows and hands the host a changed copy of the plan after an
 * edit. The working state is rows_: readRows fills it from the plan, the row widgets write into
 * it, and emitRows turns it into a history and passes the new plan to onSave_. The widgets come
 * from body(), which the section calls, so a change in the number of rows is followed by a call to
 * expand the section again to have them rebuilt. Plans come back in through setPlan, which decides
 * whether the working rows survive.
 */
#include "ui/editors/irmaa_history_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

IrmaaHistoryCard::IrmaaHistoryCard(engine::FinancialPlanPtr plan, std::function<void(engine::FinancialPlanPtr)> onSave,
                                   QWidget* parent)
    : QWidget(parent), plan_(std::move(plan)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("irmaa-history-card"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The rows must exist before the section does, since its summary counts them.
  readRows();
  section_ =
      new CollapsibleSection({.title = QStringLiteral("IRMAA MAGI History"),
                              .subtitle = QStringLiteral("Add MAGI and filing status from prior tax returns."),
                              .collapsedSummary = irmaaSummary(rows_.size()),
                              .child = [this] { return body(); },
                              .action =
                                  [this] {
                                    auto* add = new QPushButton(QStringLiteral("+ Add"));
                                    add->setObjectName(QStringLiteral("add-irmaa-history-row"));
                                    add->setAccessibleName(QStringLiteral("+ Add"));
                                    add->setProperty("variant", "outlined");
                                    // Disabled once both prior years have a row. This covers a
                                    // button the section makes anew; refresh() repeats the test on
                                    // one that is already there.
                                    add->setEnabled(nextIrmaaYear(rows(), startYear()).has_value());
                                    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
                                    return add;
                                  },
                              .expanded = false,
                              .onExpandedChanged = [this](bool expanded) { section_->setHostExpanded(expanded); }},
                             this);
  layout->addWidget(section_);
}

// Read in UTC, so that a plan starting at midnight UTC on 1 January 2026 gives 2026 even where the
// local date is still in 2025.
int64_t IrmaaHistoryCard::startYear() const {
  return plan_->startDate.toUtc().year();
}

// Takes each amount as it stands in its controller, including typing not yet submitted. A
// controller that is gone gives an empty text, which irmaaHistoryOf leaves out.
std::vector<IrmaaHistoryRow> IrmaaHistoryCard::rows() const {
  std::vector<IrmaaHistoryRow> rows;
  for (const Row& row : rows_) rows.push_back({row.year, row.magi ? row.magi->text() : QString(), row.filingStatus});
  return rows;
}

// Drops the working rows and builds them from plan_. The old controllers go through deleteLater
// because fields still on screen were built on them.
void IrmaaHistoryCard::readRows() {
  for (Row& row : rows_) {
    if (row.magi) row.magi->deleteLater();
  }
  rows_.clear();
  for (const IrmaaHistoryRow& row : irmaaRowsOf(plan_->irmaaMagiHistory)) {
    rows_.push_back({new TextController(row.magi, this), row.year, row.filingStatus});
  }
  // Counting the stored history as written keeps the same history from being read again. A stored
  // 123456.78 shows as 123457, so the rows alone would never match it.
  lastEmitted_ = plan_->irmaaMagiHistory;
}

void IrmaaHistoryCard::setPlan(engine::FinancialPlanPtr plan) {
  // Has to be asked before the next line moves the plan away.
  const bool ownEcho = echoes_.isOwnEcho(plan);
  plan_ = std::move(plan);
  const auto& history = plan_->irmaaMagiHistory;
  // A freshly added row has no amount and so makes no entry. The host's history lacks it but still
  // equals what the rows would write, so the row stays on screen.
  if (!ownEcho && history != irmaaHistoryOf(rows()) && history != lastEmitted_) {
    readRows();
    // The fields on screen hold the controllers just released, so an open section has to be built
    // again.
    if (section_->isExpanded()) section_->setHostExpanded(true);
  }
  refresh();
}

// Adds an empty row for the earliest free year: with a start in 2026, first 2024, then 2025, then
// nothing. It does not emit, because a row without an amount makes no entry to save.
void IrmaaHistoryCard::addRow() {
  const std::optional<int64_t> year = nextIrmaaYear(rows(), startYear());
  if (!year) return;
  rows_.push_back({new TextController({}, this), *year, engine::TaxFilingStatus::single});
  // The section is built anew with the new row.
  section_->setHostExpanded(true);
  refresh();
}

// Replaces the whole history in a copy of plan_, which itself changes only in setPlan. Both
// lastEmitted_ and the echo are recorded before onSave_ runs, because a host that calls setPlan
// from inside it needs them up to date.
void IrmaaHistoryCard::emitRows() {
  lastEmitted_ = irmaaHistoryOf(rows());
  auto plan = std::make_shared<const engine::FinancialPlan>(plan_->copyWith({.irmaaMagiHistory = lastEmitted_}));
  echoes_.emitted(plan);
  onSave_(std::move(plan));
  refresh();
}

// Builds the content from rows_ as they are at the time of the call and returns it without a
// parent, for the section to take.
QWidget* IrmaaHistoryCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  auto* hint = new InfoHint(
      QStringLiteral("Used for IRMAA in the first two projection years."),
      QStringLiteral("Medicare IRMAA surcharges are set from the tax return two years earlier, so the first two "
                     "projection years depend on returns filed before the plan starts. Add them here and the "
                     "projection uses the exact figures; leave them out and it does not invent a surcharge, which "
                     "reads as no surcharge rather than as a missing one."),
      body);
  hint->infoButton()->setObjectName(QStringLiteral("irmaa-history-info"));
  layout->addWidget(hint);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(Spacing::sm);
  for (size_t i = 0; i < rows_.size(); ++i) rowsLayout_->addWidget(rowWidget(i));
  layout->addLayout(rowsLayout_);
  return body;
}

QWidget* IrmaaHistoryCard::rowWidget(size_t index) {
  Row& row = rows_[index];
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("irmaa-history-row-%1").arg(index));
  auto* flow = new FlowLayout(Spacing::lg, Spacing::sm, widget);
  flow->setContentsMargins(0, 0, 0, 0);
  TextController* magi = row.magi;
  // Finds the row by its controller, because an index or reference goes stale: adding can
  // reallocate rows_, and removing row 0 moves row 1 into its place. The result is null once the
  // row is gone, and the callbacks then do nothing.
  const auto rowOf = [this, magi]() -> Row* {
    for (Row& r : rows_) {
      if (r.magi == magi) return &r;
    }
    return nullptr;
  };
  // With a start in 2026 the range is 2024 to 2025, but a stored year such as 2022 is kept as the
  // row's value. Two rows can be given the same year; irmaaHistoryOf then keeps the first readable
  // one.
  flow->addWidget(yearDropdownField({.key = QStringLiteral("irmaa-year-%1").arg(index),
                                     .value = row.year,
                                     .minValue = startYear() - 2,
                                     .maxValue = startYear() - 1,
                                     .labelText = QStringLiteral("Tax year"),
                                     .keepValueOutsideRange = true,
                                     .width = 130,
                                     .onChanged =
                                         [this, rowOf](std::optional<int64_t> year) {
                                           Row* r = rowOf();
                                           if (!year || !r) return;
                                           r->year = *year;
                                           emitRows();
                                         }},
                                    widget));
  // The history goes out on submit or when focus leaves, so a half-typed 18 on the way to 185000
  // is not saved while typing goes on.
  auto* field = new MoneyTextField(magi,
                                   {.label = QStringLiteral("MAGI"),
                                    .onSubmitted = [this](const QString&) { emitRows(); },
                                    .onFocusChange =
                                        [this](bool focused) {
                                          if (!focused) emitRows();
                                        }},
                                   widget);
  field->lineEdit()->setObjectName(QStringLiteral("irmaa-magi-%1").arg(index));
  field->lineEdit()->setAccessibleName(QStringLiteral("MAGI"));
  field->setFixedWidth(200);
  flow->addWidget(field);
  auto* statusBlock = new QWidget(widget);
  auto* statusColumn = new QVBoxLayout(statusBlock);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(Spacing::xs);
  auto* statusLabel = plainLabel(QStringLiteral("Filing status"), statusBlock);
  statusLabel->setProperty("textRole", "label");
  statusColumn->addWidget(statusLabel);
  auto* status = new ChoiceDropdown<engine::TaxFilingStatus>(
      QStringLiteral("Filing status"),
      [this, rowOf](const std::optional<engine::TaxFilingStatus>& chosen) {
        Row* r = rowOf();
        if (!chosen || !r) return;
        r->filingStatus = *chosen;
        emitRows();
      },
      statusBlock);
  status->setObjectName(QStringLiteral("irmaa-filing-status-%1").arg(index));
  std::vector<DropdownEntry<engine::TaxFilingStatus>> statuses;
  // Casting the index relies on the enum's values running from 0 in the order of the names.
  for (size_t i = 0; i < engine::taxFilingStatusNames.names.size(); ++i) {
    const auto each = static_cast<engine::TaxFilingStatus>(i);
    statuses.push_back({each, taxFilingStatusLabel(each)});
  }
  status->setEntries(std::move(statuses));
  status->setValue(row.filingStatus);
  status->setFixedWidth(220);
  statusColumn->addWidget(status);
  flow->addWidget(statusBlock);
  auto* remove = new QPushButton(icon(IconName::deleteOutline, QPalette::ButtonText), QString(), widget);
  remove->setObjectName(QStringLiteral("irmaa-remove-%1").arg(index));
  remove->setProperty("variant", "icon");
  remove->setToolTip(plainToolTip(QStringLiteral("Remove historical return")));
  remove->setAccessibleName(QStringLiteral("Remove historical return"));
  // The row is erased first so that emitRows saves without it. Its controller is deleted later, as
  // this row's field still uses it. Building the section again at the end also renumbers the
  // object names: after row 0 goes, the former row 1 becomes irmaa-remove-0.
  connect(remove, &QPushButton::clicked, this, [this, magi] {
    std::erase_if(rows_, [magi](const Row& r) { return r.magi == magi; });
    if (magi) magi->deleteLater();
    emitRows();
    section_->setHostExpanded(true);
  });
  flow->addWidget(remove);
  return widget;
}

// Looks the button up by name instead of keeping a pointer, since the section may have made a new
// one or have none at the moment.
void IrmaaHistoryCard::refresh() {
  section_->setCollapsedSummary(irmaaSummary(rows_.size()));
  if (auto* add = section_->findChild<QPushButton*>(QStringLiteral("add-irmaa-history-row"))) {
    add->setEnabled(nextIrmaaYear(rows(), startYear()).has_value());
  }
}

}  // namespace kestrova::ui
