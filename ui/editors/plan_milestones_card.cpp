/*
 * Shows a row of retirement and longevity choices for each member and hands the host a whole new
 * plan when a choice or a link is accepted. A choice first changes rows_, then a plan is built
 * from them; save notes that plan in echoes_ before calling onSave_, so that setInput can tell the
 * card's own plan from a foreign one and keep the rows. input_ changes in setInput alone, so
 * between a save and the host's answer the card still computes from the plan it was last given.
 * refresh fills the widgets from rows_, input_ and error_, and each path that changes one of these
 * calls it.
 */
#include "ui/editors/plan_milestones_card.h"
#include "ui/editors/rows_per_member.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/plan/retirement_income_linking.h"
#include "app/services/app_error_log.h"
#include "engine/base/errors.h"
#include "ui/controls/app_card.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/derived_value.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/widget_discard.h"
#include "ui/dialogs/income_choice_dialog.h"
#include "ui/editors/household_signature.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Months count from 1, so 3 reads entry 2, March. A month out of range is clamped, 0 to January
// and 13 to December, which keeps the index inside the array.
QString monthName(int64_t month) {
  return QString::fromUtf8(monthNames[std::clamp<int64_t>(month, 1, 12) - 1]);
}

// Joins a prefix and a member's id into an object name, such as "milestone-row-sam", so the same
// control in two rows can be told apart.
QString key(const char* prefix, const std::string& userId) {
  return QString::fromUtf8(prefix) + QString::fromStdString(userId);
}

// Changes when the plan's id or the household's signature does. setInput uses it to decide whether
// a plan of the card's own still fits the rows on screen.
std::string membersKeyOf(const PlanMilestonesCard::Input& input) {
  return input.plan->id + "|" + householdSignature(input.household.get());
}

// Names the action in error reports, for refused dates as well as for failures nobody expected.
constexpr const char* linkedDatesAction = "Apply retirement-linked dates";

// Shown when a click finds no suggested rows, although the button is hidden while refresh counts
// none.
QString nothingToLinkText(const QString& name) {
  return QStringLiteral("No unlinked employment income rows are eligible for ") + name + QStringLiteral(".");
}

// The row prefix is joined with an income's id to name its checkbox, so the income "job" gets
// "link-retirement-job".
IncomeChoiceQuestion linkQuestion(const QString& name) {
  return {.key = QStringLiteral("link-retirement-dialog"),
          .title = QStringLiteral("Link rows to retirement"),
          .prompt = QStringLiteral("Choose the employment income rows that should end when ") + name +
                    QStringLiteral(" retires."),
          .rowKeyPrefix = QStringLiteral("link-retirement-"),
          .confirmButton = QStringLiteral("Link selected"),
          .showsEndDates = true};
}

}  // namespace

PlanMilestonesCard::PlanMilestonesCard(Input input, std::function<void(engine::FinancialPlanPtr)> onSave,
                                       QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("plan-milestones-card"));
  // The keys and rows are set before the section exists, because building the body ends in a
  // refresh that reads rows_.
  identityKey_ = milestonesIdentityKey(*input_.plan, input_.household.get());
  membersKey_ = membersKeyOf(input_);
  rows_ = milestoneRowsOf(*input_.plan, input_.household.get());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new CollapsibleSection(
      {.title = QStringLiteral("Milestones"),
       .subtitle =
           QStringLiteral("Set each user's retirement and longevity. Longevity sets when the plan projection ends."),
       .collapsedSummary = milestonesSummary(*input_.plan),
       .child = [this] { return body(); },
       .initiallyExpanded = true},
      this);
  layout->addWidget(section_);
  // A body built while the section is still being constructed finds section_ null, and its own
  // refresh returns early. This call fills the widgets in that case.
  refresh();
}

// Takes a new plan, household and date from the host. The rows are read again or kept, but the
// summary and the widgets are brought up to date either way.
void PlanMilestonesCard::setInput(Input input) {
  // Asked before the move below, which leaves input without its plan.
  const bool ownEcho = echoes_.isOwnEcho(input.plan);
  input_ = std::move(input);
  section_->setCollapsedSummary(milestonesSummary(*input_.plan));
  const std::string identityKey = milestonesIdentityKey(*input_.plan, input_.household.get());
  const std::string membersKey = membersKeyOf(input_);
  const bool sameMembers = membersKey == membersKey_;
  // Another plan, other members or milestones stored elsewhere: the rows are read again. A plan
  // of its own coming back, also after a newer choice, keeps them.
  if (identityKey != identityKey_ && !(ownEcho && sameMembers)) {
    rows_ = milestoneRowsOf(*input_.plan, input_.household.get());
    // The message was about a choice in the rows just replaced, so it goes with them.
    error_.clear();
  }
  // Plans sent out for the former members must not count as the card's own later, or rows of the
  // wrong household would be kept.
  if (!sameMembers) echoes_.forget();
  identityKey_ = identityKey;
  membersKey_ = membersKey;
  // Needed even when the rows stay: the ages, the number of linkable incomes and the projection
  // end come from the input.
  refresh();
}

// Notes the plan before handing it over, since the host may call setInput from within onSave_ and
// the plan must be recognised by then. The move comes last because echoes_ needs the plan too.
void PlanMilestonesCard::save(engine::FinancialPlanPtr plan) {
  echoes_.emitted(plan);
  onSave_(std::move(plan));
}

// Builds the section's content when the section asks for it. Texts that depend on the input start
// empty, and the member rows are made by the refresh at the end.
QWidget* PlanMilestonesCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  noUsers_ = plainLabel(QStringLiteral("Add users in Settings to set retirement and longevity. The projection horizon "
                                       "will use the current plan end date until users are configured."),
                        body);
  noUsers_->setProperty("textRole", "muted");
  noUsers_->setWordWrap(true);
  layout->addWidget(noUsers_);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(Spacing::lg);
  layout->addLayout(rowsLayout_);
  // Entries from an earlier body point to widgets outside the new layout, so the rows have to be
  // built anew.
  rowWidgets_.clear();
  errorLabel_ = plainLabel(QString(), body);
  errorLabel_->setObjectName(QStringLiteral("milestones-error"));
  errorLabel_->setProperty("textRole", "error");
  errorLabel_->setWordWrap(true);
  layout->addWidget(errorLabel_);
  horizon_ = plainLabel(QString(), body);
  horizon_->setObjectName(QStringLiteral("milestones-horizon"));
  horizon_->setProperty("textRole", "small");
  horizon_->setWordWrap(true);
  layout->addWidget(horizon_);
  refresh();
  return body;
}

// refresh relies on this to leave rowWidgets_ matching rows_ index by index, with rowWidget
// filling the entry of each row it builds.
void PlanMilestonesCard::buildRows() {
  keepRowsPerMember(rowWidgets_, rows_, *rowsLayout_,
                    [this](size_t index, RowWidgets& widgets) { return rowWidget(index, widgets); });
}

// Builds the controls of one member and stores them in widgets for refresh to fill. A row can
// outlive the values it was built from, so text that changes is set in refresh and not here.
QWidget* PlanMilestonesCard::rowWidget(size_t index, RowWidgets& widgets) {
  const MilestoneRow& row = rows_[index];
  widgets.userId = row.userId;
  auto* widget = new QWidget;
  widget->setObjectName(key("milestone-row-", row.userId));
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* name = plainLabel(row.displayName, widget);
  name->setProperty("weight", "semibold");
  column->addWidget(name);
  auto* fields = new QWidget(widget);
  auto* flow = new FlowLayout(Spacing::lg, Spacing::sm, fields);
  flow->setContentsMargins(0, 0, 0, 0);
  widgets.age = new DerivedValue(80, QStringLiteral("Age"), QString(), std::nullopt, fields);
  flow->addWidget(widgets.age);
  // The handlers capture a copy of the id. A reference or an index into rows_ could go stale when
  // setInput replaces the rows.
  const std::string id = row.userId;
  const int64_t thisYear = input_.today.year();
  // With today in 2026 the choices run from 2026 to 2086. A stored retirement year that has
  // already passed, such as 2020, lies outside them, which is what keepValueOutsideRange is set
  // for.
  widgets.retirementYear = yearDropdownField({.key = key("milestone-retirement-year-", id),
                                              .value = row.retirementYear,
                                              .minValue = thisYear,
                                              .maxValue = thisYear + 60,
                                              .labelText = QStringLiteral("Retirement year"),
                                              .keepValueOutsideRange = true,
                                              .width = 140,
                                              .onChanged =
                                                  [this, id](std::optional<int64_t> year) {
                                                    // A cleared field carries no year and leaves the row
                                                    // as it was.
                                                    if (year)
                                                      choose(id, [&](MilestoneRow& r) { r.retirementYear = *year; });
                                                  }},
                                             fields);
  flow->addWidget(widgets.retirementYear);
  auto* monthBlock = new QWidget(fields);
  auto* monthColumn = new QVBoxLayout(monthBlock);
  monthColumn->setContentsMargins(0, 0, 0, 0);
  monthColumn->setSpacing(Spacing::xs);
  auto* monthLabel = plainLabel(QStringLiteral("Retirement month"), monthBlock);
  monthLabel->setProperty("textRole", "label");
  monthColumn->addWidget(monthLabel);
  widgets.retirementMonth = new ChoiceDropdown<int64_t>(
      QStringLiteral("Retirement month"),
      [this, id](const std::optional<int64_t>& month) {
        if (month) choose(id, [&](MilestoneRow& r) { r.retirementMonth = *month; });
      },
      monthBlock);
  widgets.retirementMonth->setObjectName(key("milestone-retirement-month-", id));
  std::vector<DropdownEntry<int64_t>> months;
  // Each entry pairs the month's number, the value stored in the row, with its name for display.
  for (int64_t month = 1; month <= 12; ++month) months.push_back({month, monthName(month)});
  widgets.retirementMonth->setEntries(std::move(months));
  widgets.retirementMonth->setFixedWidth(150);
  monthColumn->addWidget(widgets.retirementMonth);
  flow->addWidget(monthBlock);
  widgets.retirementAge = new DerivedValue(110, QStringLiteral("Retirement age"), QString(), std::nullopt, fields);
  flow->addWidget(widgets.retirementAge);
  // The lower bound of 0 holds just until refresh, which raises it above the member's age today
  // and their retirement age.
  widgets.longevity = ageDropdownField({.key = key("milestone-longevity-age-", id),
                                        .value = row.longevityAge,
                                        .minValue = 0,
                                        .maxValue = 120,
                                        .labelText = QStringLiteral("Longevity age"),
                                        .width = 130,
                                        .onChanged =
                                            [this, id](std::optional<int64_t> age) {
                                              if (age) choose(id, [&](MilestoneRow& r) { r.longevityAge = *age; });
                                            }},
                                       fields);
  flow->addWidget(widgets.longevity);
  column->addWidget(fields);
  widgets.link = new QPushButton(widget);
  widgets.link->setObjectName(key("link-retirement-", id));
  widgets.link->setProperty("variant", "outlined");
  // The name is copied into the handler, as row refers to an element of rows_ that may be gone by
  // the time of the click.
  connect(widgets.link, &QPushButton::clicked, this, [this, id, name = row.displayName] {
    // The click starts the coroutine without waiting for it, so an exception it does not catch
    // itself ends up in this handler.
    startReportingFailure(linkRowsToRetirement(id, name), [](const std::exception_ptr& error) {
      app::reportUnexpectedError(linkedDatesAction, error);
    });
  });
  column->addWidget(widgets.link, 0, Qt::AlignLeft);
  widgets.row = widget;
  return widget;
}

// Applies one change to a member's row and builds the plan from all rows together. If a linked
// date cannot be resolved, nothing is saved and the rows return to the plan last received.
void PlanMilestonesCard::choose(const std::string& userId, const std::function<void(MilestoneRow&)>& change) {
  for (MilestoneRow& row : rows_) {
    if (row.userId == userId) change(row);
  }
  try {
    const engine::FinancialPlanPtr resolved = withMilestoneRows(input_.plan, rows_, input_.household.get());
    error_.clear();
    // Comes before save, because the host may answer at once with setInput, whose newer state
    // should be the last one drawn.
    refresh();
    save(resolved);
  } catch (const engine::ArgumentError&) {
    refuseLinkedDates();
    // The refused value is already in rows_, so the rows are read back from the plan, which the
    // attempt left untouched.
    rows_ = milestoneRowsOf(*input_.plan, input_.household.get());
    refresh();
  }
}

// Must be called inside a catch block, since current_exception is null elsewhere. It sets the
// message but does not draw it, so callers refresh afterwards.
void PlanMilestonesCard::refuseLinkedDates() {
  app::reportUnexpectedError(linkedDatesAction, std::current_exception());
  error_ = QStringLiteral(
      "Check retirement dates in Plan Settings and ensure linked dates fall within the plan "
      "period, with the start before the end.");
}

// Asks which incomes should end at the member's retirement and links the chosen ones. The
// parameters are taken by value because they must live on in the coroutine while the dialog is
// open.
QCoro::Task<> PlanMilestonesCard::linkRowsToRetirement(std::string userId, QString name) {
  // Turns null if the card is destroyed while the dialog is open.
  const QPointer<PlanMilestonesCard> shown(this);
  std::vector<engine::IncomePtr> suggested = app::suggestedRetirementIncomeRows(*input_.plan, userId);
  if (suggested.empty()) {
    error_ = nothingToLinkText(name);
    refresh();
    co_return;
  }
  QCoro::Task<std::optional<std::vector<std::string>>> asking =
      askToChooseIncomes(this, linkQuestion(name), std::move(suggested));
  const std::optional<std::vector<std::string>> chosen = co_await std::move(asking);
  // The card is checked before any member is touched after the wait. No value in chosen means the
  // dialog was left without confirming.
  if (!shown || !chosen) co_return;
  try {
    // The plan as it is now: a choice made while the dialog was open counts.
    const engine::FinancialPlanPtr linked =
        app::linkIncomeRowsToRetirement(*chosen, input_.plan, input_.household.get(), userId);
    error_.clear();
    refresh();
    save(linked);
  } catch (const engine::ArgumentError&) {
    // Linking does not alter rows_, so unlike in choose there is nothing to read back.
    refuseLinkedDates();
    refresh();
  }
}

// Draws the current state. It returns early until both the section and its body exist, which lets
// the constructor, body and setInput call it in any order.
void PlanMilestonesCard::refresh() {
  if (!section_ || !rowsLayout_) return;
  const bool hasUsers = !rows_.empty();
  noUsers_->setVisible(!hasUsers);
  // Must precede the loop, which indexes rowWidgets_ by the positions in rows_.
  buildRows();
  const engine::DateTime& today = input_.today;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const MilestoneRow& row = rows_[i];
    RowWidgets& widgets = rowWidgets_[i];
    const engine::UserProfile* user = nullptr;
    for (const engine::UserProfile& member : input_.household->users) {
      if (member.id == row.userId) user = &member;
    }
    // A row whose member is not in the household counts as age 0, so its longevity bound follows
    // from the retirement age alone.
    const int64_t ageToday = user ? user->ageOn(today) : 0;
    widgets.age->setValue(QString::number(ageToday));
    widgets.retirementYear->setValue(row.retirementYear);
    widgets.retirementMonth->setValue(row.retirementMonth);
    widgets.retirementAge->setValue(retirementAgeText(row));
    // Longevity must lie past both today's age and the retirement age: someone aged 56 who retires
    // at 65 can choose 66 to 120. The bounds are set before the value so that the value meets the
    // new range.
    widgets.longevity->setBounds(std::max(ageToday, retirementAgeYears(row)) + 1, 120);
    widgets.longevity->setValue(row.longevityAge);
    // Counted from the plan and not from rows_, so a retirement year that is merely displayed as a
    // default does not offer a link.
    const size_t suggested = app::suggestedRetirementIncomeRows(*input_.plan, row.userId).size();
    const QString link = QStringLiteral("Link rows to retirement (%1)").arg(suggested);
    widgets.link->setText(link);
    widgets.link->setAccessibleName(link);
    widgets.link->setVisible(suggested > 0);
  }
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  // Also taken from the plan, so the sentence follows a longevity choice once the host has passed
  // the new plan back.
  const engine::DateTime end = milestonesHorizon(*input_.plan, input_.household.get());
  horizon_->setText(QStringLiteral("Longevity sets the projection end date. This plan projects through %1 %2 (the "
                                   "latest age across users). Lowering a longevity age shortens the projection, which "
                                   "changes the projected numbers.")
                        .arg(monthName(end.toUtc().month()))
                        .arg(end.toUtc().year()));
  horizon_->setVisible(hasUsers);
}

}  // namespace kestrova::ui
