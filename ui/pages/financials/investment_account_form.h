#pragma once

#include <functional>
#include <memory>

#include "engine/state/investment_summary_account.h"
#include "ui/controls/owner_selector.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/pages/financials/account_form.h"

class QCheckBox;

namespace kestrova::ui {

class PlanOwnerDropdown;
class TextController;
template <typename T>
class ChoiceDropdown;

// Adds or edits an investment account given by its balance and its stock, bond and cash weights,
// which must total 100 before it can be saved. The cost basis follows the balance until the user
// types one of their own.
class InvestmentAccountForm : public AccountForm {
  Q_OBJECT

 public:
  using OnSave = std::function<void(engine::InvestmentAccountPtr)>;
  using Initial = std::shared_ptr<const engine::InvestmentSummaryAccount>;

  InvestmentAccountForm(Initial initial, PlanOwnerOptions owners, OnSave onSave, std::function<void()> onCancel,
                        QWidget* parent = nullptr);

  PercentageCompositionField* composition() const { return composition_; }

 protected:
  FormSnapshot snapshot() const override;
  std::optional<QString> inputProblem() const override;
  bool canSave() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save investment account"; }

 private:
  double weightTotal() const;
  void balanceChanged(const QString& text);

  Initial initial_;
  PlanOwnerOptions owners_;
  OnSave onSave_;
  TextController* name_;
  TextController* balance_;
  TextController* costBasis_;
  engine::InvestmentAccountType type_;
  bool reinvestDividends_;
  OwnerSelection owner_;
  PercentageCompositionField::Values weights_;
  bool costBasisTyped_ = false;
  bool settingCostBasis_ = false;
  ChoiceDropdown<engine::InvestmentAccountType>* typeField_ = nullptr;
  PlanOwnerDropdown* ownerField_ = nullptr;
  QCheckBox* reinvestField_ = nullptr;
  PercentageCompositionField* composition_ = nullptr;
};

}  // namespace kestrova::ui
