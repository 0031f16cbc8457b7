#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/plan/expense_withdrawal_policy.h"
#include "ui/controls/app_reorderable_list.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/withdrawal_policy_draft.h"

class QCheckBox;
class QLabel;

namespace kestrova::ui {

class CollapsibleSection;

using WithdrawalPolicyPtr = std::shared_ptr<const engine::ExpenseWithdrawalPolicy>;

// The "Withdrawal Policy" section: the order money is drawn in (by tax bucket or by account),
// whether investments may be sold when cash runs short, whether all cash accounts are drawn at
// once, and what retirement accounts allow before 59½. Every change hands a complete new policy
// to the host at once; an older policy of its own coming back after a newer change leaves the
// working state as it is.
class WithdrawalPolicyCard : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    WithdrawalPolicyPtr policy;
    // Today's cash accounts, then its investment accounts; names at the same places.
    std::vector<std::string> accountIds;
    std::vector<QString> accountNames;
  };

  WithdrawalPolicyCard(Input input, std::function<void(WithdrawalPolicyPtr)> onChanged, QWidget* parent = nullptr);

  void setInput(Input input);
  CollapsibleSection* section() const { return section_; }
  const WithdrawalPolicyDraft& draft() const { return draft_; }

 private:
  QWidget* body();
  QWidget* switchRow(const QString& key, const QString& label, const QString& hint, const QString& explanation,
                     QPointer<QCheckBox>& box, bool WithdrawalPolicyDraft::*field, QWidget* parent);
  void change(const std::function<void(WithdrawalPolicyDraft&)>& apply);
  void refresh();

  Input input_;
  std::function<void(WithdrawalPolicyPtr)> onChanged_;
  WithdrawalPolicyDraft draft_;
  OwnEchoes<WithdrawalPolicyPtr> echoes_;
  CollapsibleSection* section_ = nullptr;

  QPointer<ChoiceDropdown<bool>> strategy_;
  QPointer<QLabel> bucketCaption_;
  QPointer<AppReorderableList<engine::WithdrawalAccountBucket>> buckets_;
  QPointer<QLabel> accountCaption_;
  QPointer<AppReorderableList<std::string>> accounts_;
  QPointer<QCheckBox> allowSell_;
  QPointer<QCheckBox> allowProportional_;
  QPointer<ChoiceDropdown<engine::EarlyRetirementWithdrawalMode>> earlyRetirement_;
};

}  // namespace kestrova::ui
