#pragma once

#include <QCheckBox>
#include <functional>
#include <memory>

#include "engine/base/date_time.h"
#include "engine/state/asset.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/editors/item_form.h"

namespace kestrova::ui {

class DatePickerField;
class PercentageTextField;
class TextController;

// Adds or edits one real asset of Current Financials, with its loan when it is financed. Its
// save is direct: no plan, no linked dates. Every field may stay empty and then takes its
// fallback. An edited asset keeps its start and end dates, which the form does not show.
class AssetForm : public ItemForm {
  Q_OBJECT

 public:
  struct Input {
    // None for a new asset.
    std::shared_ptr<const engine::Asset> initial;
    // Now, from the app's clock: a new asset's dates, and the last purchase date one can pick.
    engine::DateTime now;
    std::function<void(std::shared_ptr<const engine::Asset>)> onSave;
    std::function<void()> onCancel;
  };

  explicit AssetForm(Input input, QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  std::optional<QString> inputProblem() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save asset"; }

 private:
  struct AssetDates {
    engine::DateTime purchase;
    engine::DateTime loanStart;
  };

  DatePickerField* dateField(const QString& key, const QString& label, engine::DateTime AssetDates::*date, QDate last,
                             QWidget* parent);

  Input input_;
  engine::AssetType type_;
  AssetDates dates_;
  bool financed_;
  TextController* name_;
  TextController* value_;
  TextController* price_;
  TextController* appreciation_;
  TextController* principal_;
  TextController* balance_;
  TextController* rate_;
  TextController* termMonths_;
  TextController* payment_;
  ChoiceDropdown<engine::AssetType>* typeChoice_;
  DatePickerField* purchaseDate_;
  DatePickerField* loanStartDate_;
  PercentageTextField* appreciationField_;
  QCheckBox* financedSwitch_;
  QWidget* loanBlock_;
};

}  // namespace kestrova::ui
