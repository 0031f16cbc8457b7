/*
 * Edits a draft of the household, made of state, locality, members and primary user, next to the
 * household last saved. An edit changes the card's fields and then goes through edited, which
 * renders the controls again and tells the owner. A save starts with prepareSave, which checks the
 * draft and records the resulting household as in flight; takeSaved later accepts it as the new
 * saved state. When a household arrives through setSavedHousehold, that record separates the
 * card's own save, which keeps the draft, from a change made elsewhere, which replaces it.
 */
#include "ui/pages/settings/household_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data/id_generator.h"
#include "app/data/us_state_selection.h"
#include "app/plan/account_owner_migration.h"
#include "app/plan/plan_user_migration.h"
#include "app/services/app_error_log.h"
#include "app/services/built_in_data_folders.h"
#include "app/shaping/user_input_validation_error.h"
#include "app/state/core/app_clock.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/plans/plans_provider.h"
#include "engine/base/text.h"
#include "ui/controls/app_card.h"
#include "ui/controls/derived_value.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/reporting_failure.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/pages/settings/household_member_row.h"
#include "ui/pages/settings/settings_texts.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// A household as its save compares it: a copy, none for none.
std::optional<engine::UserAccountContext> householdValue(const engine::UserAccountContext* household) {
  return household ? std::optional(*household) : std::nullopt;
}

constexpr int fixedValueWidth = 140;
constexpr int stateWidth = 240;
constexpr int localityWidth = 240;

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

std::vector<DropdownEntry<std::string>> stateEntries() {
  // The first entry carries no value, which lets the user clear the state again. The others read
  // like "Ohio (OH)".
  std::vector<DropdownEntry<std::string>> entries{{std::nullopt, QStringLiteral("Not set")}};
  for (const app::UsState& state : app::usStates()) {
    const std::string code(state.code);
    entries.push_back({code, qs(std::string(state.name)) + QStringLiteral(" (") + qs(code) + QStringLiteral(")")});
  }
  return entries;
}

std::vector<LocalityJurisdiction> listedJurisdictions(
    const app::reactive::AsyncValue<std::vector<engine::LocalTaxJurisdictionEntry>>& list) {
  // Only a loaded list counts: while it loads or when it failed, there are none.
  return list.hasValue() && !list.hasError() ? localityJurisdictions(list.value())
                                             : std::vector<LocalityJurisdiction>{};
}

// The owners' names, sorted, in the question about clearing account ownership.
QString ownersText(const engine::UserAccountContext* saved, const app::UserIdSet& owners) {
  std::vector<std::string> names;
  // Names come from the saved household because these users have already left the draft. They are
  // sorted by name, since the set holds ids, whose order means nothing to a reader.
  for (const std::string& id : owners) names.push_back(savedUserName(saved, id));
  std::sort(names.begin(), names.end());
  QStringList joined;
  for (const std::string& name : names) joined << qs(name);
  return joined.join(QStringLiteral(", "));
}

constexpr const char* validateAction = "Validate household settings";

DialogQuestion cannotRemoveQuestion(const std::string& name, const std::vector<engine::FinancialPlanPtr>& plans) {
  return {.key = QStringLiteral("settings-cannot-remove-user"),
          .title = QStringLiteral("Can't remove ") + qs(name),
          .text = qs(stillUsedMessage(name, plans)),
          .buttons = {QStringLiteral("OK")},
          .filledButton = 0};
}

DialogQuestion deleteUserQuestion(const std::string& typedName) {
  // The order of the buttons matters: the answer is the button's index, and removeMember goes on
  // only for 1, which is Delete.
  return {.key = QStringLiteral("settings-delete-user"),
          .title = QStringLiteral("Delete user?"),
          .text = typedName.empty() ? QStringLiteral("This user will be removed from the settings draft.")
                                    : QStringLiteral("User \"") + qs(typedName) +
                                          QStringLiteral("\" will be removed from the settings draft."),
          .buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")},
          .filledButton = 1,
          .filledIsDanger = true};
}

DialogQuestion accountOwnersQuestion(const engine::UserAccountContext* saved, const app::UserIdSet& owners) {
  // As in the question above, checkedSave takes index 1, Continue, as the only consent.
  return {.key = QStringLiteral("settings-update-account-owners"),
          .title = QStringLiteral("Update account owners?"),
          .text = QStringLiteral("Current Financials accounts are owned by ") + ownersText(saved, owners) +
                  QStringLiteral(". Applying this change will clear that ownership. Continue?"),
          .buttons = {QStringLiteral("Cancel"), QStringLiteral("Continue")},
          .filledButton = 1};
}

// A user's input error as it is; any other failure as the fixed text.
QString messageFor(const std::exception_ptr& failure) {
  // Rethrowing is how the type behind an exception_ptr is found out. The texts of other failures
  // are not written for the user, so they are replaced here; prepareSave logs the failure itself.
  try {
    std::rethrow_exception(failure);
  } catch (const app::UserInputValidationError& error) {
    return qs(error.what());
  } catch (...) {
    return SettingsTexts::settingsNotSaved;
  }
}

}  // namespace

HouseholdCard::HouseholdCard(app::reactive::ProviderContainer& container, std::function<void()> onChanged,
                             QWidget* parent)
    : QWidget(parent), container_(container), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("settings-household-card"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);

  auto* fieldsRow = new QWidget(body);
  auto* fields = new FlowLayout(Spacing::lg, Spacing::md, fieldsRow);
  fields->setContentsMargins(0, 0, 0, 0);
  // Country and currency are fixed texts and no part of the draft.
  fields->addWidget(new DerivedValue(fixedValueWidth, QStringLiteral("Country"), QStringLiteral("United States")));
  state_ = new ChoiceDropdown<std::string>(QStringLiteral("State"),
                                           [this](const std::optional<std::string>& state) { chooseState(state); });
  state_->setObjectName(QStringLiteral("settings-household-state"));
  state_->setFixedWidth(stateWidth);
  state_->setEntries(stateEntries());
  fields->addWidget(labeledField(QStringLiteral("State"), state_, fieldsRow));
  locality_ = new ChoiceDropdown<std::string>(SettingsTexts::localIncomeTax,
                                              [this](const std::optional<std::string>& code) { chooseLocality(code); });
  locality_->setObjectName(QStringLiteral("settings-household-locality"));
  locality_->setFixedWidth(localityWidth);
  // The dropdown and its note share one widget, so that render can hide both together when there
  // is nothing to choose.
  localityField_ = new QWidget(fieldsRow);
  auto* localityColumn = new QVBoxLayout(localityField_);
  localityColumn->setContentsMargins(0, 0, 0, 0);
  localityColumn->setSpacing(Spacing::xs);
  localityColumn->addWidget(labeledField(SettingsTexts::localIncomeTax, locality_, localityField_));
  auto* localityNote = plainLabel(QStringLiteral("Where you live. Work-city taxes are not modeled."), localityField_);
  localityNote->setProperty("textRole", "small");
  localityNote->setWordWrap(true);
  localityNote->setMaximumWidth(localityWidth);
  localityColumn->addWidget(localityNote);
  fields->addWidget(localityField_);
  fields->addWidget(new DerivedValue(fixedValueWidth, QStringLiteral("Currency"), QStringLiteral("USD ($)")));
  column->addWidget(fieldsRow);

  auto* usersHeader = new QHBoxLayout;
  auto* usersTitle = plainLabel(QStringLiteral("Users"), body);
  usersTitle->setProperty("textRole", "title");
  usersHeader->addWidget(usersTitle);
  usersHeader->addStretch(1);
  add_ = new QPushButton(QStringLiteral("+ Add user"), body);
  add_->setObjectName(QStringLiteral("settings-add-user"));
  add_->setProperty("variant", "text");
  connect(add_, &QPushButton::clicked, this, &HouseholdCard::addMember);
  usersHeader->addWidget(add_);
  column->addLayout(usersHeader);

  empty_ = plainLabel(QStringLiteral("No users added yet."), body);
  empty_->setProperty("textRole", "muted");
  column->addWidget(empty_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(Spacing::sm);
  column->addLayout(rows_);
  messageLabel_ = plainLabel(QString(), body);
  messageLabel_->setObjectName(QStringLiteral("settings-household-message"));
  messageLabel_->setProperty("textRole", "error");
  messageLabel_->setWordWrap(true);
  messageLabel_->hide();
  column->addWidget(messageLabel_);

  auto* card = new AppCard({.title = QStringLiteral("Household & tax profile"),
                            .subtitle = QStringLiteral("This shared profile is passed into every plan run for tax "
                                                       "rules, ages, and ownership-aware calculations."),
                            .child = body});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);

  jurisdictions_ = std::make_unique<app::reactive::StateWatcher>(container_, app::localTaxJurisdictionsProvider,
                                                                 listedJurisdictions);
  // Connected to render and not to edited: a list of jurisdictions that has finished loading
  // changes the choices, but it is no edit by the user, so the owner is not told.
  connect(jurisdictions_.get(), &app::reactive::StateWatcher::changed, this, &HouseholdCard::render);
  render();
}

HouseholdCard::~HouseholdCard() = default;

void HouseholdCard::setSavedHousehold(std::shared_ptr<const engine::UserAccountContext> saved) {
  // An equal household under a new pointer replaces only the pointer, so unsaved edits stay as
  // they are and nothing is drawn again.
  if (householdValue(saved.get()) == householdValue(saved_.get())) {
    saved_ = std::move(saved);
    return;
  }
  if (savesInFlight_.isOwnEcho(householdValue(saved.get()))) {
    // The save of this card publishing: what was typed since stays.
    saved_ = std::move(saved);
    // Members added in this save are now in the saved household and count as loaded. From here on,
    // removing one of them checks the plans first.
    markLoaded();
    render();
    return;
  }
  // A different household that is not the card's own save overwrites the draft, including edits
  // not yet saved.
  resetFromContext(std::move(saved));
}

void HouseholdCard::takeSaved(const PreparedHouseholdSave& prepared) {
  // Forgets this save and any before it.
  savesInFlight_.isOwnEcho(householdValue(prepared.household.get()));
  // Whether a member counts as loaded changes with the save itself, not with an edit.
  const auto withoutLoaded = [](HouseholdDraft value) {
    // A newly added member may turn from not loaded to loaded while the save is under way, when
    // the saved household arrives first through setSavedHousehold. Without clearing the flag on
    // both sides, that alone would look like an edit by the user.
    for (MemberDraft& member : value.members) member.loaded = false;
    return value;
  };
  const bool editedSince = !(withoutLoaded(draft()) == withoutLoaded(prepared.draft));
  if (!editedSince) {
    // The stored form of the state, locality and primary; the names stay as typed (a trailing
    // blank being typed reads the same trimmed).
    const HouseholdDraft stored = householdDraftFrom(prepared.household.get());
    stateCode_ = stored.stateCode;
    localityCode_ = stored.localityCode;
    selectedPrimary_ = stored.selectedPrimary;
  }
  // This happens with or without later edits. If the user went on typing, the draft is kept and
  // now compared with the household just saved, so isDirty covers only what is newer.
  saved_ = prepared.household;
  markLoaded();
  render();
}

void HouseholdCard::markLoaded() {
  for (Member& entry : members_) {
    // Membership in the saved household, matched by id, decides the flag. With no saved household
    // every member counts as new.
    entry.loaded = saved_ && std::any_of(saved_->users.begin(), saved_->users.end(),
                                         [&entry](const engine::UserProfile& user) { return user.id == entry.id; });
  }
}

void HouseholdCard::resetFromContext(std::shared_ptr<const engine::UserAccountContext> saved) {
  saved_ = std::move(saved);
  // A member still there keeps its controller (and its row, with the caret); the others go.
  std::map<std::string, TextController*> controllers;
  // The controllers are children of the card, so clearing the members below does not delete them.
  // The map holds them until each is either reused or dropped.
  for (Member& entry : members_) controllers[entry.id] = entry.name;
  members_.clear();
  const HouseholdDraft fresh = householdDraftFrom(saved_.get());
  stateCode_ = fresh.stateCode;
  localityCode_ = fresh.localityCode;
  selectedPrimary_ = fresh.selectedPrimary;
  for (const MemberDraft& draft : fresh.members) {
    TextController* name = controllers.count(draft.id) ? controllers.at(draft.id) : new TextController(QString(), this);
    // What is reused leaves the map, so what remains belongs to members that are gone. With A and
    // B shown and a new household of B and C, B keeps its controller, C gets a new one and that of
    // A is left to be deleted.
    controllers.erase(draft.id);
    name->setText(qs(draft.name));
    members_.push_back({draft.id, true, name, draft.birthYear, draft.birthMonth});
  }
  // Deletion is deferred because the rows of these members still exist and were built with these
  // controllers. The render below lets those rows go.
  for (const auto& [id, controller] : controllers) controller->deleteLater();
  message_.reset();
  render();
}

HouseholdDraft HouseholdCard::draft() const {
  HouseholdDraft value{stateCode_, localityCode_, {}, selectedPrimary_};
  for (const Member& entry : members_) {
    // The names live only in the text controllers and are taken as typed, with no trimming here.
    value.members.push_back(
        {entry.id, entry.loaded, entry.name->text().toStdString(), entry.birthYear, entry.birthMonth});
  }
  return value;
}

bool HouseholdCard::isDirty() const {
  return householdDraftIsDirty(draft(), saved_.get());
}

bool HouseholdCard::isAddingMember() const {
  // Only members not yet saved count, and only while the name is blank or the birth year is
  // missing. A member just added has no birth year, so this is true at least until one is chosen.
  return std::any_of(members_.begin(), members_.end(), [](const Member& entry) {
    return !entry.loaded && (entry.name->text().trimmed().isEmpty() || !entry.birthYear);
  });
}

int64_t HouseholdCard::currentYear() const {
  // This is the year on the user's local calendar, which differs from the UTC year for some hours
  // around New Year.
  return container_.read(app::clockProvider)().toLocal().year();
}

HouseholdCard::Member* HouseholdCard::member(const std::string& id) {
  // The result points into the vector, so adding or removing a member can invalidate it. Use it at
  // once and never keep it across a co_await.
  const auto found = std::find_if(members_.begin(), members_.end(), [&id](const Member& m) { return m.id == id; });
  return found == members_.end() ? nullptr : &*found;
}

void HouseholdCard::edited() {
  // Rendering comes first, so the owner is called when the controls already agree with the draft.
  render();
  if (onChanged_) onChanged_();
}

void HouseholdCard::addMember() {
  const std::string name = newMemberName(members_.size());
  // The new member gets an id of its own, because rows and lookups go by id. It starts as not
  // loaded, without a birth year and with birth month 1.
  members_.push_back({app::IdGenerator::generate(), false, new TextController(qs(name), this), std::nullopt, 1});
  // Must follow the insertion, since draft() reads the members and the new one may have to become
  // the primary.
  selectedPrimary_ = resolvedPrimaryUserId(draft());
  edited();
}

void HouseholdCard::chooseState(const std::optional<std::string>& state) {
  // A locality belongs to its state, so a different state clears it, while choosing the same state
  // again keeps it. The comparison has to come before the assignment.
  if (state != stateCode_) localityCode_.reset();
  stateCode_ = state;
  edited();
}

void HouseholdCard::chooseLocality(const std::optional<std::string>& locality) {
  localityCode_ = locality;
  edited();
}

// The id is taken by value because the coroutine goes on after the row's handler that started it
// has returned, and that row may be gone by then.
QCoro::Task<> HouseholdCard::removeMember(std::string id) {
  const QPointer<HouseholdCard> self(this);
  const Member* entry = member(id);
  if (!entry) co_return;
  // The name is copied before the first wait. The member pointer must not be used after one, as
  // the list can change meanwhile.
  const std::string typed = engine::trim(entry->name->text().toStdString());
  // A member that is not in the saved household skips the check against the plans and goes
  // straight to the question.
  if (entry->loaded) {
    QCoro::Task<app::PlanList> plansRead = container_.readFuture(app::plansProvider);
    const app::PlanList plans = co_await std::move(plansRead);
    if (!self) co_return;
    const std::vector<engine::FinancialPlanPtr> using_ = app::plansReferencingUserId(plans, id);
    if (!using_.empty()) {
      // When the name field was emptied, the saved name tells the user who is meant.
      const std::string name = typed.empty() ? savedUserName(saved_.get(), id) : typed;
      const DialogQuestion question = cannotRemoveQuestion(name, using_);
      QCoro::Task<std::optional<int>> told = askWithDialog(this, question);
      co_await std::move(told);
      co_return;
    }
  }
  const DialogQuestion question = deleteUserQuestion(typed);
  QCoro::Task<std::optional<int>> asked = askWithDialog(this, question);
  const std::optional<int> answer = co_await std::move(asked);
  // Cancel gives 0 and a dialog without an answer gives no value; neither is 1, so both leave the
  // member in place.
  if (!self || answer != 1) co_return;
  // The member is looked up again because the draft may have been reset while the dialog was open.
  // If it is already gone, there is nothing left to remove.
  const auto found = std::find_if(members_.begin(), members_.end(), [&id](const Member& m) { return m.id == id; });
  if (found == members_.end()) co_return;
  // The member's row still exists until edited renders, so its text controller is deleted only
  // later.
  found->name->deleteLater();
  members_.erase(found);
  // The removed member may have been the primary, so the choice is worked out again from those who
  // remain.
  selectedPrimary_ = resolvedPrimaryUserId(draft());
  edited();
}

QCoro::Task<std::optional<PreparedHouseholdSave>> HouseholdCard::checkedSave() {
  // There are three outcomes: a prepared save, no value when the user declines or the card is
  // gone, and an exception when a plan still uses a removed user. prepareSave turns the exception
  // into the message on the card.
  const QPointer<HouseholdCard> self(this);
  // The draft and the saved household are held from before the first wait, so the checks and the
  // result describe the same moment even if the user keeps typing. The draft also travels in the
  // result, where takeSaved uses it to notice later edits.
  const HouseholdDraft current = draft();
  const std::shared_ptr<const engine::UserAccountContext> saved = saved_;
  PreparedHouseholdSave prepared{candidateHousehold(current, currentYear()), removedUserIds(current, saved.get()),
                                 current};
  // Plans and accounts matter only for users who leave the household, so without a removal nothing
  // is read or asked.
  if (prepared.removedUserIds.empty()) co_return prepared;

  QCoro::Task<app::PlanList> plansRead = container_.readFuture(app::plansProvider);
  const app::PlanList plans = co_await std::move(plansRead);
  // removeMember has already checked the plans, but they may have changed between the removal in
  // the draft and this save. The first user found in a plan stops the whole save.
  for (const std::string& id : prepared.removedUserIds) {
    const std::vector<engine::FinancialPlanPtr> using_ = app::plansReferencingUserId(plans, id);
    if (!using_.empty()) throw app::UserInputValidationError(stillUsedMessage(savedUserName(saved.get(), id), using_));
  }
  QCoro::Task<app::CurrentFinancialStatePtr> stateRead = app::storedCurrentFinancialState(container_);
  const app::CurrentFinancialStatePtr state = co_await std::move(stateRead);
  if (!self) co_return std::nullopt;
  const app::UserIdSet owners = app::referencedUserIdsForPlans(*state, prepared.removedUserIds);
  // The question is asked only if a removed user owns an account; otherwise the save goes on
  // without it.
  if (owners.empty()) co_return prepared;
  const DialogQuestion question = accountOwnersQuestion(saved.get(), owners);
  QCoro::Task<std::optional<int>> asked = askWithDialog(this, question);
  const std::optional<int> answer = co_await std::move(asked);
  // Declining is not a failure: the caller gets no save, and no message appears.
  if (!self || answer != 1) co_return std::nullopt;
  co_return prepared;
}

QCoro::Task<std::optional<PreparedHouseholdSave>> HouseholdCard::prepareSave() {
  const QPointer<HouseholdCard> self(this);
  // Clears the message of the previous attempt, so that what is shown after this one belongs to
  // it.
  setMessage(std::nullopt);
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<PreparedHouseholdSave>> checked = checkedSave();
    std::optional<PreparedHouseholdSave> prepared = co_await std::move(checked);
    // Recorded before the caller gets the save and can write it. Recorded any later, the household
    // could come back through setSavedHousehold as a foreign change and reset what was typed
    // since.
    if (self && prepared) savesInFlight_.emitted(householdValue(prepared->household.get()));
    co_return prepared;
  } catch (...) {
    failure = std::current_exception();
  }
  // Logged before the check for the card, so a failure is recorded even when the card is gone;
  // only the message needs the card.
  app::reportUnexpectedError(validateAction, failure);
  if (!self) co_return std::nullopt;
  setMessage(messageFor(failure));
  co_return std::nullopt;
}

void HouseholdCard::setMessage(std::optional<QString> message) {
  message_ = std::move(message);
  messageLabel_->setText(message_.value_or(QString()));
  // The label takes up space only while there is a message; without one it is both emptied and
  // hidden.
  messageLabel_->setVisible(message_.has_value());
}

void HouseholdCard::render() {
  // One snapshot of the draft serves both the locality choices and the primary user, so the two
  // cannot disagree within a render.
  const HouseholdDraft current = draft();
  state_->setValue(stateCode_);

  const std::vector<LocalityChoice> choices =
      localityChoices(current, listedJurisdictions(container_.read(app::localTaxJurisdictionsProvider)));
  std::vector<DropdownEntry<std::string>> localityEntries;
  for (const LocalityChoice& choice : choices) localityEntries.push_back({choice.value, qs(choice.text)});
  // The entries go in before the value, so that the chosen locality is looked for in the new list
  // and not in that of the previous state.
  locality_->setEntries(std::move(localityEntries));
  locality_->setValue(localityCode_);
  localityField_->setVisible(!choices.empty());
  empty_->setVisible(members_.empty());

  // Rows are kept by member id, so a name being typed keeps its caret and focus.
  std::map<std::string, QPointer<HouseholdMemberRow>> kept;
  const std::optional<std::string> primary = resolvedPrimaryUserId(current);
  const int64_t year = currentYear();
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& entry = members_[i];
    QPointer<HouseholdMemberRow> row = rowsById_.count(entry.id) ? rowsById_.at(entry.id) : nullptr;
    if (!row) {
      // The handlers keep a copy of the id and not the entry, which is a reference into the
      // members and can become invalid with the next change to them.
      const std::string id = entry.id;
      row = new HouseholdMemberRow(id, entry.name,
                                   {.nameEdited = [this] { edited(); },
                                    .birthYearChosen =
                                        [this, id](std::optional<int64_t> year) {
                                          // The member is looked up when the event arrives, and a
                                          // choice for one that has gone changes nothing.
                                          if (Member* m = member(id)) m->birthYear = year;
                                          edited();
                                        },
                                    .birthMonthChosen =
                                        [this, id](int64_t month) {
                                          if (Member* m = member(id)) m->birthMonth = month;
                                          edited();
                                        },
                                    .madePrimary =
                                        [this, id] {
                                          selectedPrimary_ = id;
                                          edited();
                                        },
                                    .removeRequested =
                                        [this, id] {
                                          // Removal waits for plans and dialogs, so it runs as a
                                          // task, and a failure that escapes it is logged.
                                          startReportingFailure(removeMember(id), [](const std::exception_ptr& error) {
                                            app::reportUnexpectedError("Remove user", error);
                                          });
                                        }});
    }
    // A new row has index -1 and is inserted; a row already in place is not touched, which leaves
    // its focus alone. With A, B and C shown and A removed, B moves to 0 and C to 1, which pushes
    // the row of A to the end, where the loop below drops it.
    if (rows_->indexOf(row) != static_cast<int>(i)) rows_->insertWidget(static_cast<int>(i), row);
    row->display({entry.birthYear, entry.birthMonth, primary == entry.id, year});
    kept[entry.id] = row;
  }
  for (auto& [id, row] : rowsById_) {
    // Skips rows still in use and pointers whose row has already been destroyed.
    if (kept.count(id) || !row) continue;
    // Hidden at once because deletion waits for the event loop. That wait is needed, as a render
    // can be running from a handler of one of the rows.
    row->hide();
    row->deleteLater();
  }
  // The new map replaces the old one only after the unused rows were found by comparing the two.
  rowsById_ = std::move(kept);
}

}  // namespace kestrova::ui
