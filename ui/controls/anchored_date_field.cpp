/*
 * Shows a date that is either fixed or tied to a household member's retirement, and turns the
 * user's choices into reports. The owner's input is the state on display: setInput replaces it and
 * refresh rewrites the parts from it. A user's action runs inside guarded, works out a new date
 * and link from the current input, and hands them to onChanged without touching input_. The
 * display follows when the owner answers with setInput, which may happen inside that very
 * callback.
 */
#include "ui/controls/anchored_date_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/plan/milestone_defaults.h"
#include "app/services/app_error_log.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "ui/controls/flow_layout.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int columnWidth = 460;
// Limits the months offered in the list, not the offset a link may hold: a stored 72 is kept as an
// extra entry through keepValueOutsideRange.
constexpr int maxListedMonths = 60;
constexpr const char* resolveContext = "Resolve retirement-linked date";
constexpr const char* noUsersText = "Add a user in Settings before linking dates to retirement.";

// Gives users() something to return by reference when the input has no user context.
const std::vector<engine::UserProfile> noUsers;

QString formatDate(const std::optional<engine::DateTime>& date) {
  return date ? QString::fromStdString(engine::dateText(*date)) : QStringLiteral("Not set");
}

// The sign of the offset carries the relation: -6 is before, 0 is at, 6 is after.
RetirementRelation relationOf(int64_t offset) {
  if (offset < 0) return RetirementRelation::before;
  return offset == 0 ? RetirementRelation::at : RetirementRelation::after;
}

// Expects a count of months without a sign: before with 6 gives -6, after with 6 gives 6. For "at"
// the count passes through unchanged, so the caller must supply 0.
int64_t signedOffset(RetirementRelation relation, int64_t months) {
  return relation == RetirementRelation::before ? -months : months;
}

}  // namespace

AnchoredDateField::AnchoredDateField(const QString& label, Input input, OnChanged onChanged, QWidget* parent,
                                     ReportError reportError)
    : QWidget(parent),
      label_(label),
      changeContext_("Change " + label.toStdString()),
      input_(std::move(input)),
      onChanged_(std::move(onChanged)),
      reportError_(reportError ? std::move(reportError)
                               : ReportError([](std::string_view context, const std::exception_ptr& error) {
                                   app::reportUnexpectedError(context, error);
                                 })) {
  // The label prefixes the object names of the parts as well, so several of these fields can share
  // a window and still be looked up separately.
  setObjectName(label + QStringLiteral("-anchored-date"));
  setFixedWidth(columnWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* caption = plainLabel(label, this);
  caption->setProperty("textRole", "label");
  column->addWidget(caption);
  mode_ = new SegmentedSwitch(
      label + QStringLiteral("-mode"), label,
      {{label + QStringLiteral("-mode-onDate"), QStringLiteral("On date")},
       {label + QStringLiteral("-mode-atRetirement"), QStringLiteral("At retirement")}},
      [this](int index) { guarded([&] { chooseMode(index); }); }, this);
  column->addWidget(mode_);

  datePart_ = new QWidget(this);
  auto* dateRow = new QHBoxLayout(datePart_);
  dateRow->setContentsMargins(0, 0, 0, 0);
  dateRow->setSpacing(Spacing::sm);
  picker_ = new DatePickerField({.key = label + QStringLiteral("-picker"),
                                 .label = QStringLiteral("Date"),
                                 .onTap = [this] { guarded([&] { pickDate(); }); }},
                                datePart_);
  dateRow->addWidget(picker_, 1);
  clear_ = new QToolButton(datePart_);
  clear_->setObjectName(label + QStringLiteral("-clear"));
  clear_->setToolTip(QStringLiteral("Clear date"));
  clear_->setAccessibleName(QStringLiteral("Clear date"));
  clear_->setText(QStringLiteral("✕"));
  clear_->setCursor(Qt::PointingHandCursor);
  // Two empty values mean "cleared". The button hides once the owner hands back an input without a
  // date.
  connect(clear_, &QToolButton::clicked, this, [this] { guarded([&] { onChanged_(std::nullopt, std::nullopt); }); });
  dateRow->addWidget(clear_, 0, Qt::AlignBottom);
  column->addWidget(datePart_);

  retirementPart_ = new QWidget(this);
  auto* retirementColumn = new QVBoxLayout(retirementPart_);
  retirementColumn->setContentsMargins(0, 0, 0, 0);
  retirementColumn->setSpacing(Spacing::sm);
  auto* choices = new QWidget(retirementPart_);
  auto* choicesRow = new FlowLayout(Spacing::md, Spacing::sm, choices);
  user_ = new ChoiceDropdown<std::string>(QStringLiteral("User"), [this](const std::optional<std::string>& id) {
    if (id) guarded([&] { chooseUser(*id); });
  });
  user_->setObjectName(label + QStringLiteral("-retirement-user"));
  auto* userField = labeledField(QStringLiteral("User"), user_, choices);
  userField->setFixedWidth(150);
  choicesRow->addWidget(userField);
  relation_ = new ChoiceDropdown<RetirementRelation>(QStringLiteral("Timing"),
                                                     [this](const std::optional<RetirementRelation>& relation) {
                                                       if (relation) guarded([&] { chooseRelation(*relation); });
                                                     });
  relation_->setObjectName(label + QStringLiteral("-retirement-relation"));
  relation_->setEntries({{RetirementRelation::before, QStringLiteral("Before")},
                         {RetirementRelation::at, QStringLiteral("At")},
                         {RetirementRelation::after, QStringLiteral("After")}});
  auto* relationField = labeledField(QStringLiteral("Timing"), relation_, choices);
  relationField->setFixedWidth(125);
  choicesRow->addWidget(relationField);
  months_ = new BoundedIntegerDropdownField({.key = label + QStringLiteral("-retirement-months"),
                                             .minValue = 1,
                                             .maxValue = maxListedMonths,
                                             .labelText = QStringLiteral("Months"),
                                             .keepValueOutsideRange = true,
                                             .width = 110,
                                             .onChanged =
                                                 [this](std::optional<int64_t> months) {
                                                   if (months) guarded([&] { chooseMonths(*months); });
                                                 }},
                                            choices);
  choicesRow->addWidget(months_);
  retirementColumn->addWidget(choices);
  resolved_ = new DerivedValue(columnWidth, QStringLiteral("Resolved date"), formatDate(std::nullopt), std::nullopt,
                               retirementPart_);
  resolved_->setObjectName(label + QStringLiteral("-resolved"));
  retirementColumn->addWidget(resolved_);
  column->addWidget(retirementPart_);

  noUsers_ = plainLabel(QString::fromUtf8(noUsersText), this);
  noUsers_->setObjectName(label + QStringLiteral("-no-users"));
  noUsers_->setProperty("textRole", "muted");
  noUsers_->setWordWrap(true);
  column->addWidget(noUsers_);
  // Sets which parts are visible and fills them from the first input; until here both the date
  // part and the retirement part exist side by side.
  refresh();
}

void AnchoredDateField::setInput(Input input) {
  input_ = std::move(input);
  refresh();
}

// The reference points into input_ when a context is present, so it must not be held across
// setInput.
const std::vector<engine::UserProfile>& AnchoredDateField::users() const {
  return input_.userContext ? input_.userContext->users : noUsers;
}

// Does not change the field, so it serves both the link on display and a link about to be
// reported. An ArgumentError becomes a Resolution without a date; other exceptions pass through to
// the caller, which is guarded for a user's action but the owner itself for setInput.
AnchoredDateField::Resolution AnchoredDateField::resolve(const engine::RetirementAnchor& link) const {
  const engine::UserAccountContext* household = input_.userContext ? &*input_.userContext : nullptr;
  try {
    // A member without a retirement milestone links to the default one.
    const auto completed = app::materializeDefaultMilestonesForAnchors(input_.plan, household, {link});
    return {.date = engine::resolveDateAnchor(link, label_.toStdString(), *completed, household)};
  } catch (const engine::ArgumentError& error) {
    // Keeps the exception as well as its text: the text identifies repeats in reportOnce, and the
    // exception is what the reporter receives.
    return {.error = error.what(), .failure = std::current_exception()};
  }
}

// The set lives as long as the widget and is keyed by message text. A link that breaks, is mended
// and breaks again with the same message is therefore reported a single time, while refresh can
// run as often as it likes.
void AnchoredDateField::reportOnce(const Resolution& resolution) {
  if (!resolution.error || !reportedErrors_.insert(*resolution.error).second) return;
  reportError_(resolveContext, resolution.failure);
}

// Tries the preferred member if that id is still in the household, then the context's primary
// user. With neither there is no one to link to and the result is empty.
std::optional<std::string> AnchoredDateField::defaultUserId() const {
  const auto isUser = [this](const std::optional<std::string>& id) {
    return id && std::any_of(users().begin(), users().end(), [&](const auto& user) { return user.id == *id; });
  };
  if (isUser(input_.preferredUserId)) return input_.preferredUserId;
  if (input_.userContext) {
    if (const auto primary = input_.userContext->primaryUser()) return primary->id;
  }
  return std::nullopt;
}

// Rewrites the existing widgets instead of building new ones, which lets focus survive an update.
// The date part is filled even while hidden, so it is current when the mode switches back.
void AnchoredDateField::refresh() {
  const auto& link = input_.anchor;
  mode_->setSelected(link ? 1 : 0);
  datePart_->setVisible(!link);
  retirementPart_->setVisible(link.has_value());
  noUsers_->setVisible(users().empty());

  picker_->setValueText(formatDate(input_.date));
  clear_->setVisible(input_.date.has_value());

  std::vector<DropdownEntry<std::string>> userEntries;
  for (const auto& user : users()) userEntries.push_back({user.id, QString::fromStdString(user.displayName())});
  user_->setEntries(std::move(userEntries));
  // Without a link the retirement part is hidden, so its controls may keep old values; they are
  // refilled when a link arrives.
  if (!link) return;

  const Resolution resolution = resolve(*link);
  reportOnce(resolution);
  const bool known = std::any_of(users().begin(), users().end(), [&](const auto& u) { return u.id == link->userId; });
  // A link to someone no longer in the household leaves the dropdown without a selection rather
  // than showing another member as linked.
  user_->setValue(known ? std::optional(link->userId) : std::nullopt);
  const RetirementRelation relation = relationOf(link->monthsOffset);
  relation_->setValue(relation);
  months_->setVisible(relation != RetirementRelation::at);
  // The dropdown shows the distance without its sign, which the relation already tells: -6 appears
  // as "Before" and 6. At retirement there is no distance, so the value is empty and the dropdown
  // hidden.
  months_->setValue(relation == RetirementRelation::at ? std::nullopt : std::optional(std::abs(link->monthsOffset)));
  resolved_->setValue(formatDate(resolution.date));
  resolved_->setNote(resolution.error ? std::optional(QString::fromUtf8(Texts::retirementDatesProblem)) : std::nullopt);
}

// If the link cannot be resolved, the current date goes out beside it, so a broken link does not
// wipe the stored date. Callers pass a newly built link, not a reference into input_, because the
// owner may replace input_ during the callback.
void AnchoredDateField::emitAnchor(const engine::RetirementAnchor& link) {
  const auto resolved = resolve(link).date;
  onChanged_(resolved ? resolved : input_.date, link);
}

// Index 0 drops the link but keeps the date it resolved to: four months before a November 2040
// retirement becomes the fixed date 2040-07-01. Index 1 links to the default member at retirement,
// and reports nothing when there is no such member.
void AnchoredDateField::chooseMode(int index) {
  if (index == 0) {
    const auto resolved = input_.anchor ? resolve(*input_.anchor).date : std::nullopt;
    onChanged_(resolved ? resolved : input_.date, std::nullopt);
    return;
  }
  if (const auto userId = defaultUserId()) emitAnchor({.userId = *userId, .monthsOffset = 0});
}

void AnchoredDateField::chooseUser(const std::string& userId) {
  emitAnchor({.userId = userId, .monthsOffset = input_.anchor ? input_.anchor->monthsOffset : 0});
}

// Keeps the distance and changes its sign, so "After" turns -6 into 6. Leaving "at" has no
// distance to keep and starts at one month, because an offset of 0 would read as "at" again.
void AnchoredDateField::chooseRelation(RetirementRelation relation) {
  if (!input_.anchor) return;
  const int64_t months = std::abs(input_.anchor->monthsOffset);
  const int64_t n = relation == RetirementRelation::at ? 0 : (months == 0 ? 1 : months);
  emitAnchor({.userId = input_.anchor->userId, .monthsOffset = signedOffset(relation, n)});
}

// The count from the list has no sign, so the side comes from the current link: choosing 24 on a
// link of -6 reports -24.
void AnchoredDateField::chooseMonths(int64_t months) {
  if (!input_.anchor) return;
  emitAnchor(
      {.userId = input_.anchor->userId, .monthsOffset = signedOffset(relationOf(input_.anchor->monthsOffset), months)});
}

// Opens on the plan's start when no date is set, which is why the plan must not be null.
void AnchoredDateField::pickDate() {
  const QDate initial = calendarDay(input_.date ? *input_.date : input_.plan->startDate);
  openDatePicker(this, initial, QDate(1950, 1, 1), QDate(2100, 1, 1), [this](QDate picked) {
    // Runs when the dialog is confirmed, after the guarded call that opened it has returned, so it
    // needs a guard of its own. The date is built from calendar parts, which keeps the local time
    // zone from shifting the day.
    guarded([&] { onChanged_(engine::DateTime::utc(picked.year(), picked.month(), picked.day()), std::nullopt); });
  });
}

void AnchoredDateField::guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    reportError_(changeContext_, std::current_exception());
  }
}

}  // namespace kestrova::ui
