#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/cash_management_policy.h"
#include "engine/state/current_financial_state.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/cash_policy_draft.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class CollapsibleSection;
class DisclosureSection;
class TextController;

using CashPolicyPtr = std::shared_ptr<const engine::CashRangePolicy>;

// Edits a plan's cash band: a minimum and a maximum, what happens below and above them, which
// accounts are sold or bought, and whether an unrestorable minimum fails the projection. Typed
// amounts apply when their field is left or Enter is pressed, choices at once; every policy the
// engine accepts goes to `onChanged`, a refused one leaves the host's policy as it was and
// shows why. Handed back a policy it emitted (the last, or an older one after a newer edit), it
// keeps what the user is doing.
// Simplified, it is a "Cash reserve" section of only the two boundaries, each change applied at
// once.
class CashPolicyEditor : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { full, simplified };

  struct Options {
    Mode mode = Mode::full;
    // Told true after each successful save, false after each refused one.
    std::function<void(bool valid)> onValidityChanged;
    // Called once after the editor went while its last save, or its last attempt on going, was
    // refused.
    std::function<void()> onInvalidDiscarded;
  };

  struct Input {
    CashPolicyPtr policy;
    // The inflation base of a policy that has none: the plan's start.
    engine::DateTime defaultInflationBaseDate;
    // Today's accounts, offered in the lists.
    engine::CurrentFinancialState today;
  };

  CashPolicyEditor(Input input, std::function<void(CashPolicyPtr)> onChanged, QWidget* parent = nullptr);
  CashPolicyEditor(Input input, std::function<void(CashPolicyPtr)> onChanged, Options options,
                   QWidget* parent = nullptr);
  // Amounts typed but not yet applied still go to the host, once the editor is gone.
  ~CashPolicyEditor() override;

  void setInput(Input input);
  // The full editor's card; null when simplified.
  CollapsibleSection* section() const { return section_; }
  // The simplified editor's section; null in full.
  DisclosureSection* disclosure() const { return disclosure_; }
  // The message under the fields; empty after a successful save.
  const QString& error() const { return error_; }

 private:
  QWidget* body();
  void buildSimplified();
  engine::CashRangePolicy buildPolicy() const;
  QString summary() const;
  void load();
  void save();
  void choose(const std::function<void(CashPolicyDraft&)>& change);
  void noteTyping();
  void refresh();
  void refreshSaleAccounts();
  std::vector<DropdownEntry<std::string>> transferEntries() const;
  std::vector<DropdownEntry<std::string>> surplusEntries() const;

  Input input_;
  std::function<void(CashPolicyPtr)> onChanged_;
  Options options_;
  CashPolicyDraft draft_;
  TextController* minimum_;
  TextController* maximum_;
  bool typing_ = false;
  bool leaving_ = false;
  bool lastSaveFailed_ = false;
  QString error_;
  OwnEchoes<CashPolicyPtr> echoes_;
  CollapsibleSection* section_ = nullptr;
  DisclosureSection* disclosure_ = nullptr;

  // The widgets of the open section.
  QPointer<ChoiceDropdown<engine::CashShortfallAction>> shortfall_;
  QPointer<QLabel> shortfallNote_;
  QPointer<ChoiceDropdown<std::string>> surplusAccount_;
  QPointer<QLabel> surplusNote_;
  QPointer<QWidget> transferBlock_;
  QPointer<ChoiceDropdown<std::string>> transferAccount_;
  QPointer<QWidget> salesBlock_;
  QPointer<QVBoxLayout> saleRows_;
  std::vector<std::pair<std::string, QPointer<QCheckBox>>> saleBoxes_;
  QPointer<QCheckBox> strictBox_;
  QPointer<QLabel> errorLabel_;
};

}  // namespace kestrova::ui
