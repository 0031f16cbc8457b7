#pragma once

#include <functional>

#include "engine/state/debt.h"
#include "engine/state/financial_snapshot.h"
#include "ui/pages/financials/account_form.h"

class QCheckBox;

namespace kestrova::ui {

class DatePickerField;
class TextController;
template <typename T>
class ChoiceDropdown;

// Adds or edits a debt: name, type, principal, balance, rate (typed in percent), payment,
// whether the rate is fixed and the origination date. Saving gives a new debt with the edited
// one's id; what the form does not show is not carried over.
class DebtForm : public AccountForm {
  Q_OBJECT

 public:
  using OnSave = std::function<void(engine::DebtPtr)>;
  // Today, for a new debt's origination date and the last day it can be.
  using Now = std::function<engine::DateTime()>;

  DebtForm(engine::DebtPtr initial, OnSave onSave, std::function<void()> onCancel, Now now = engine::DateTime::now,
           QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  std::optional<QString> inputProblem() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save debt"; }

 private:
  void pickOriginDate();

  engine::DebtPtr initial_;
  OnSave onSave_;
  Now now_;
  TextController* name_;
  TextController* principal_;
  TextController* balance_;
  TextController* rate_;
  TextController* payment_;
  engine::DebtType debtType_;
  bool isFixed_;
  engine::DateTime originDate_;
  ChoiceDropdown<engine::DebtType>* typeField_ = nullptr;
  QCheckBox* fixedField_ = nullptr;
  DatePickerField* originField_ = nullptr;
};

}  // namespace kestrova::ui
