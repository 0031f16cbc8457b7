#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/data/id_generator.h"
#include "engine/state/flow_entity.h"
#include "ui/controls/owner_selector.h"
#include "ui/editors/plan_item_form.h"

namespace kestrova::ui {

class FlowAmountFields;
class PlanOwnerDropdown;
class TextController;

// What the income and the expense form share: the name, the owner (the first member a new
// retirement link goes to), the amount with its frequency and growth, and the dates.
class FlowItemForm : public PlanItemForm {
  Q_OBJECT

 protected:
  // `kind` starts the fields' keys ("income": "income-name-field").
  FlowItemForm(const QString& kind, const engine::FlowEntity* initial, engine::Frequency newItemFrequency,
               PlanOwnerOptions ownerOptions, PlanItemFormContext context, std::function<void()> onCancel,
               QWidget* parent);

  QWidget* nameField(QWidget* parent);
  PlanOwnerDropdown* ownerField(QWidget* parent);
  FlowAmountFields* amountFields() const { return amountFields_; }

  bool canSave() const override;
  std::optional<QString> inputProblem() const override;
  std::optional<std::string> preferredUserId() const override { return owner_.userId; }
  // The name, amount, owner and dates; the caller adds its own values.
  FormSnapshot flowSnapshot() const;
  // Writes what the form shows into an item that starts as a copy of the stored one.
  void applyFlowFields(engine::FlowEntity& item) const;
  void refreshFlow();

 private:
  QString kind_;
  PlanOwnerOptions ownerOptions_;
  OwnerSelection owner_;
  TextController* name_;
  PlanOwnerDropdown* ownerChoice_ = nullptr;
  FlowAmountFields* amountFields_;
};

// The item a save writes the form's values into: a copy of the stored one, so that what the form
// does not show survives the edit, or a new item under a new id.
template <typename T, typename Params>
std::shared_ptr<T> itemToWrite(const std::shared_ptr<const T>& initial) {
  auto item = std::make_shared<T>(initial ? *initial : T(Params{}));
  if (!initial) item->id = app::IdGenerator::generate();
  return item;
}

// The dates and links an item has, or none for a new item.
ItemDates datesOf(const engine::FlowEntity* item);

}  // namespace kestrova::ui
