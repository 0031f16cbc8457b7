#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/frequency.h"
#include "engine/state/flow_entity.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/editors/item_form.h"

namespace kestrova::ui {

class MoneyTextField;
class PercentageTextField;
class TextController;

// How an income or an expense grows from year to year.
enum class FlowGrowthMode { none, planInflation, fixedAnnualRate };

// The amount of an income or an expense as the user enters it: a frequency, the amount per
// period, and how it grows. The yearly amount survives a change of frequency exactly: while the
// amount text is the one shown for a known yearly amount, that amount is kept, even where the
// per-period text had to be cut to two decimals.
class FlowAmountFields : public QWidget {
  Q_OBJECT

 public:
  // `key` starts the fields' keys ("income": "income-frequency-field"); `amount` and `growth`
  // are the form's controllers, filled here from `initial`; `onChanged` follows every choice.
  FlowAmountFields(const QString& key, const engine::FlowEntity* initial, engine::Frequency newItemFrequency,
                   TextController* amount, TextController* growth, std::function<void()> onChanged,
                   QWidget* parent = nullptr);

  engine::Frequency frequency() const { return frequency_; }
  FlowGrowthMode growthMode() const { return growthMode_; }
  double annualAmount() const;
  // False only while a fixed rate is asked for and its text is no number.
  bool canSave() const;
  // Why the amount or the fixed rate cannot be kept, or none.
  std::optional<QString> inputProblem() const;

  // "amount", "growth", "frequency" and "growthMode".
  void appendSnapshot(FormSnapshot& snapshot) const;
  // Writes the frequency, the yearly and per-period amounts and the growth into the item.
  void applyTo(engine::FlowEntity& item) const;
  void refresh();

 private:
  void setFrequency(engine::Frequency frequency);

  TextController* amount_;
  TextController* growth_;
  std::function<void()> onChanged_;
  engine::Frequency frequency_;
  std::optional<double> pristineAnnualAmount_;
  QString pristineAmountText_;
  FlowGrowthMode growthMode_;
  ChoiceDropdown<engine::Frequency>* frequencyChoice_;
  MoneyTextField* amountField_;
  ChoiceDropdown<FlowGrowthMode>* growthChoice_;
  QWidget* rateBlock_;
};

}  // namespace kestrova::ui
