/*
 * Holds the part of an item form that stays the same for any flow entity: name, owner, amount and
 * dates. The constructor loads the stored item into text controllers and an owner selection,
 * derived forms place the fields through nameField and ownerField, and each choice ends in
 * changed(). From there flowSnapshot turns the shown state into comparable text, refreshFlow
 * pushes the state back into the controls, and applyFlowFields writes it into the item being
 * saved.
 */
#include "ui/editors/flow_item_form.h"

#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/flow_amount_fields.h"
#include "ui/editors/form_text_field.h"

namespace kestrova::ui {

ItemDates datesOf(const engine::FlowEntity* item) {
  if (!item) return {};
  return {item->startDate, item->endDate, item->startAnchor, item->endAnchor};
}

// `initial` may be null, which means a new item with an empty name and the default owner. owner_
// is computed from ownerOptions_, so ownerOptions_ must stay declared before it in the class.
FlowItemForm::FlowItemForm(const QString& kind, const engine::FlowEntity* initial, engine::Frequency newItemFrequency,
                           PlanOwnerOptions ownerOptions, PlanItemFormContext context, std::function<void()> onCancel,
                           QWidget* parent)
    : PlanItemForm(kind + QStringLiteral("-form"), std::move(context), datesOf(initial), std::move(onCancel), parent),
      kind_(kind),
      ownerOptions_(std::move(ownerOptions)),
      owner_(initial ? ownerOptions_.selectionForOwnerId(initial->ownerId) : ownerOptions_.newItemSelection()),
      name_(textController(initial ? QString::fromStdString(initial->name) : QString())) {
  TextController* amount = textController({});
  TextController* growth = textController({});
  amountFields_ = new FlowAmountFields(
      kind, initial, newItemFrequency, amount, growth, [this] { changed(); }, this);
}

QWidget* FlowItemForm::nameField(QWidget* parent) {
  auto* name =
      new FormTextField(name_, {.key = kind_ + QStringLiteral("-name-field"), .label = QStringLiteral("Name")}, parent);
  name->setMinimumWidth(220);
  return name;
}

PlanOwnerDropdown* FlowItemForm::ownerField(QWidget* parent) {
  ownerChoice_ = new PlanOwnerDropdown(
      ownerOptions_, owner_,
      [this](const OwnerSelection& owner) {
        owner_ = owner;
        changed();
      },
      200, parent);
  return ownerChoice_;
}

std::optional<QString> FlowItemForm::inputProblem() const {
  return amountFields_->inputProblem();
}

bool FlowItemForm::canSave() const {
  return amountFields_->canSave();
}

FormSnapshot FlowItemForm::flowSnapshot() const {
  // The name is trimmed here as it is in applyFlowFields, so spaces around it neither count as a
  // change nor get stored.
  FormSnapshot snapshot{{"name", trimmedText(name_)}};
  amountFields_->appendSnapshot(snapshot);
  snapshot.emplace_back("ownerId", ownerText(owner_.userId));
  appendDatesSnapshot(snapshot);
  return snapshot;
}

void FlowItemForm::applyFlowFields(engine::FlowEntity& item) const {
  item.name = trimmedText(name_).toStdString();
  amountFields_->applyTo(item);
  item.startDate = dates().start;
  item.endDate = dates().end;
  item.startAnchor = dates().startAnchor;
  item.endAnchor = dates().endAnchor;
  item.ownerId = ownerOptions_.ownerIdForSelection(owner_);
  // Cleared even when the copied item had a value, so what the form saves is no longer tied to a
  // generator.
  item.generatedFrom = nullptr;
}

void FlowItemForm::refreshFlow() {
  // Null until a derived form has called ownerField; the state itself lives in owner_.
  if (ownerChoice_) ownerChoice_->setSelection(owner_);
  amountFields_->refresh();
  refreshDates();
}

}  // namespace kestrova::ui
