/*
 * Edits when each household member claims Social Security and the monthly benefit. rows_ holds the
 * edited values and rowWidgets_ the matching fields, index by index; an edit changes rows_, and
 * emitRows() puts them into a copy of the plan and passes it to onSave_. Plans come in through
 * setInput(), which tells the card's own saves from changes made elsewhere, so that typing is not
 * overwritten. refresh() brings the widgets in line with rows_ and does nothing until both the
 * section and its body exist.
 */
#include "ui/editors/social_security_card.h"
#include "ui/editors/rows_per_member.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/derived_value.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/controls/widget_discard.h"
#include "ui/editors/household_signature.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

QString key(const char* prefix, const std::string& userId) {
  return QString::fromUtf8(prefix) + QString::fromStdString(userId);
}

// A missing, zero or negative amount leaves the field blank rather than showing a zero.
QString monthlyTextOf(const SocialSecurityRow& row) {
  return row.yearlyAmount && *row.yearlyAmount > 0 ? monthlyBenefitText(*row.yearlyAmount) : QString();
}

}  // namespace

SocialSecurityCard::SocialSecurityCard(Input input, std::function<void(engine::FinancialPlanPtr)> onSave,
                                       QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("social-security-card"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new CollapsibleSection(
      {.title = QStringLiteral("Social Security"),
       .subtitle = QStringLiteral("Set when each user claims and the estimated monthly benefit in today's dollars."),
       .collapsedSummary = socialSecuritySummary(*input_.plan, input_.household.get()),
       .child = [this] { return body(); }},
      this);
  layout->addWidget(section_);
  identityKey_ = input_.plan->id + "|" + householdSignature(input_.household.get());
  // The rows must be read before refresh(), which builds and fills the widgets from them.
  readRows();
  refresh();
}

void SocialSecurityCard::setInput(Input input) {
  // Asked before input_ takes over the input, because the plan is moved out of it on the next
  // line.
  const bool ownEcho = echoes_.isOwnEcho(input.plan);
  input_ = std::move(input);
  section_->setCollapsedSummary(socialSecuritySummary(*input_.plan, input_.household.get()));
  const std::string identityKey = input_.plan->id + "|" + householdSignature(input_.household.get());
  if (identityKey != identityKey_) {
    // Another plan or other members: the rows are made again.
    identityKey_ = identityKey;
    echoes_.forget();
    readRows();
    // The widgets are dropped even when the members are the same, as with another plan of one
    // household: keepRowsPerMember() would otherwise keep them, and refresh() does not renew the
    // monthly text.
    for (RowWidgets& widgets : rowWidgets_) discardWidget(widgets.row);
    rowWidgets_.clear();
  } else if (!ownEcho && !(input_.plan->socialSecurityBenefits.users == benefitsOf(rows_).users)) {
    // A change made elsewhere (a discard) shows in the rows there are; its own changes, also
    // one that comes back after a newer edit, leave what is typed.
    readRows();
    // The monthly text is set here because refresh() leaves it alone; claim year and age follow
    // there. Both sizes are checked since there are no widgets before the body is built.
    for (size_t i = 0; i < rows_.size() && i < rowWidgets_.size(); ++i) {
      if (rowWidgets_[i].monthly) rowWidgets_[i].monthly->setText(monthlyTextOf(rows_[i]));
    }
  }
  refresh();
}

void SocialSecurityCard::readRows() {
  rows_ = socialSecurityRowsOf(*input_.plan, input_.household.get());
  // Remembers that some row carries a moved claim year, so that the next refresh() with a body
  // saves the rows.
  movedPending_ = std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row.movedFrom.has_value(); });
}

QWidget* SocialSecurityCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  noUsers_ = plainLabel(QStringLiteral("Add users in Settings to configure Social Security."), body);
  noUsers_->setProperty("textRole", "muted");
  layout->addWidget(noUsers_);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(Spacing::lg);
  layout->addLayout(rowsLayout_);
  // Entries from an earlier body do not belong to the new rowsLayout_; with the list empty,
  // refresh() builds the rows into this one.
  rowWidgets_.clear();
  auto* hint = new InfoHint(
      QStringLiteral("Annual COLAs are automatic. How much is taxed depends on your other income."),
      QStringLiteral("The monthly amount is converted to an annual benefit for the projection, and annual COLAs are "
                     "applied automatically using the plan inflation assumption. How much of the benefit is taxed "
                     "depends on your other income that year — withdrawals and Roth conversions can pull up to 85 "
                     "cents of benefit into the tax base per extra dollar, and can also trigger the Medicare IRMAA "
                     "surcharge two years later. See the Federal Tax Attributable to Benefits and IRMAA columns in the "
                     "projection table."),
      body);
  hint->infoButton()->setObjectName(QStringLiteral("social-security-info"));
  hint_ = hint;
  layout->addWidget(hint);
  // Has to come after noUsers_, rowsLayout_ and hint_ are set: refresh() uses all three but checks
  // only the layout.
  refresh();
  return body;
}

void SocialSecurityCard::buildRows() {
  keepRowsPerMember(rowWidgets_, rows_, *rowsLayout_,
                    [this](size_t index, RowWidgets& widgets) { return rowWidget(index, widgets); });
}

// Fills `widgets` for one member and returns the row. The handlers capture the user id, not the
// index or `row`, because readRows() replaces rows_ while the widgets live on; they look the
// member up again at each edit.
QWidget* SocialSecurityCard::rowWidget(size_t index, RowWidgets& widgets) {
  const SocialSecurityRow& row = rows_[index];
  const std::string id = row.userId;
  widgets.userId = id;
  auto* widget = new QWidget;
  widget->setObjectName(key("social-security-row-", id));
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* name = plainLabel(row.displayName, widget);
  name->setProperty("weight", "semibold");
  column->addWidget(name);
  auto* fields = new QWidget(widget);
  auto* flow = new FlowLayout(Spacing::lg, Spacing::sm, fields);
  flow->setContentsMargins(0, 0, 0, 0);
  widgets.claimYear = yearDropdownField({.key = key("social-security-start-year-", id),
                                         .value = row.claimYear,
                                         .minValue = row.birthYear + earliestClaimAge,
                                         .maxValue = row.birthYear + latestClaimAge,
                                         .labelText = QStringLiteral("Start year"),
                                         .width = 140,
                                         .onChanged =
                                             [this, id](std::optional<int64_t> year) {
                                               // A cleared choice is ignored and the row keeps its
                                               // former year.
                                               if (!year) return;
                                               for (SocialSecurityRow& r : rows_) {
                                                 if (r.userId != id) continue;
                                                 r.claimYear = *year;
                                                 // The user has now picked a year, so the note about
                                                 // the moved one disappears with the refresh below.
                                                 r.movedFrom.reset();
                                               }
                                               refresh();
                                               emitRows();
                                             }},
                                        fields);
  flow->addWidget(widgets.claimYear);
  widgets.claimAge = new DerivedValue(90, QStringLiteral("Claim age"), QString(), std::nullopt, fields);
  flow->addWidget(widgets.claimAge);
  widgets.monthly = new TextController(monthlyTextOf(row), widget);
  auto* monthly = new MoneyTextField(widgets.monthly,
                                     {.label = QStringLiteral("Monthly benefit"),
                                      .onChanged =
                                          [this, id](const QString& text) {
                                            // No refresh here: neither the claim age nor the note
                                            // depends on the amount, and the typed text stays as
                                            // it is.
                                            for (SocialSecurityRow& r : rows_) {
                                              if (r.userId == id) r.yearlyAmount = yearlyFromMonthlyText(text);
                                            }
                                            emitRows();
                                          }},
                                     fields);
  monthly->lineEdit()->setObjectName(key("social-security-monthly-", id));
  monthly->lineEdit()->setAccessibleName(QStringLiteral("Monthly benefit"));
  monthly->setFixedWidth(200);
  flow->addWidget(monthly);
  column->addWidget(fields);
  widgets.moved = plainLabel(QString(), widget);
  widgets.moved->setProperty("textRole", "muted");
  widgets.moved->setWordWrap(true);
  column->addWidget(widgets.moved);
  // keepRowsPerMember() looks at this pointer and builds the rows again when it is null.
  widgets.row = widget;
  return widget;
}

// Writes all rows, not just the edited one. Two quick edits are therefore both in the second plan,
// even if input_ still holds the plan from before the first.
void SocialSecurityCard::emitRows() {
  auto plan = std::make_shared<const engine::FinancialPlan>(
      input_.plan->copyWith({.socialSecurityBenefits = benefitsOf(rows_)}));
  // Recorded before onSave_ runs, so the plan is known as the card's own even if it comes straight
  // back through setInput(); after the move below, the pointer would be empty.
  echoes_.emitted(plan);
  onSave_(std::move(plan));
}

void SocialSecurityCard::refresh() {
  if (!section_ || !rowsLayout_) return;
  noUsers_->setVisible(rows_.empty());
  hint_->setVisible(!rows_.empty());
  // Must run before the loop, which relies on one entry in rowWidgets_ for each row.
  buildRows();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const SocialSecurityRow& row = rows_[i];
    RowWidgets& widgets = rowWidgets_[i];
    widgets.claimYear->setValue(row.claimYear);
    // The age reached in the claim year: born 1965 and claiming in 2032 shows 67.
    widgets.claimAge->setValue(QString::number(row.claimYear - row.birthYear));
    widgets.moved->setText(movedClaimNote(row));
    widgets.moved->setVisible(row.movedFrom.has_value());
  }
  if (movedPending_) {
    // Cleared first so that the moved years are saved once. The zero timer puts the save off to
    // the event loop, out of the constructor or setInput() call that led here, and with `this` as
    // context it is dropped if the card is destroyed before then.
    movedPending_ = false;
    QTimer::singleShot(0, this, [this] { emitRows(); });
  }
}

}  // namespace kestrova::ui
