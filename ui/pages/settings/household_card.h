#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/plan/plan_user_references.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/own_echoes.h"
#include "ui/controls/text_controller.h"
#include "ui/pages/settings/household_draft.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class HouseholdMemberRow;

// What a household save stores: the household (null clears it) and the members it drops, and
// the draft it was made from.
struct PreparedHouseholdSave {
  std::shared_ptr<const engine::UserAccountContext> household;
  app::UserIdSet removedUserIds;
  HouseholdDraft draft;
};

// The Household tab: the household's members, state and local income tax, edited in a draft that
// the page saves. It writes nothing itself; it tells the page after every edit, and on request
// checks the draft and what dropping members would break.
class HouseholdCard : public QWidget {
  Q_OBJECT

 public:
  HouseholdCard(app::reactive::ProviderContainer& container, std::function<void()> onChanged,
                QWidget* parent = nullptr);
  ~HouseholdCard() override;

  // The stored household; a different one (by content) replaces the draft, unless it is one this
  // card prepared for a save: that one only becomes the saved household.
  void setSavedHousehold(std::shared_ptr<const engine::UserAccountContext> saved);
  // Replaces the draft by the household.
  void resetFromContext(std::shared_ptr<const engine::UserAccountContext> saved);
  // The household of `prepared` was stored. A draft not edited since takes its stored form; what
  // was typed meanwhile stays, to be saved next.
  void takeSaved(const PreparedHouseholdSave& prepared);

  bool isDirty() const;
  // Whether a member added in this draft still lacks its name or birth year.
  bool isAddingMember() const;
  HouseholdDraft draft() const;
  // Checks the draft, that no plan uses a dropped member, and asks before clearing account
  // owners; none when it cannot be saved (the message then stands in the card).
  QCoro::Task<std::optional<PreparedHouseholdSave>> prepareSave();
  std::optional<QString> message() const { return message_; }

 private:
  struct Member {
    std::string id;
    bool loaded = false;
    TextController* name = nullptr;
    std::optional<int64_t> birthYear;
    int64_t birthMonth = 1;
  };

  void addMember();
  QCoro::Task<> removeMember(std::string id);
  void chooseState(const std::optional<std::string>& state);
  void chooseLocality(const std::optional<std::string>& locality);
  Member* member(const std::string& id);
  QCoro::Task<std::optional<PreparedHouseholdSave>> checkedSave();
  void setMessage(std::optional<QString> message);
  void edited();
  // Shows the draft: fields, rows by member id, the message.
  void render();
  // Members the saved household holds count as loaded from it.
  void markLoaded();
  int64_t currentYear() const;

  app::reactive::ProviderContainer& container_;
  std::function<void()> onChanged_;
  std::shared_ptr<const engine::UserAccountContext> saved_;
  std::optional<std::string> stateCode_;
  std::optional<std::string> localityCode_;
  std::optional<std::string> selectedPrimary_;
  std::vector<Member> members_;
  std::optional<QString> message_;
  // The households prepared for a save and not yet published.
  OwnEchoes<std::optional<engine::UserAccountContext>> savesInFlight_;

  std::unique_ptr<app::reactive::StateWatcher> jurisdictions_;
  ChoiceDropdown<std::string>* state_ = nullptr;
  QWidget* localityField_ = nullptr;
  ChoiceDropdown<std::string>* locality_ = nullptr;
  QPushButton* add_ = nullptr;
  QLabel* empty_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::map<std::string, QPointer<HouseholdMemberRow>> rowsById_;
  QLabel* messageLabel_ = nullptr;
};

}  // namespace kestrova::ui
