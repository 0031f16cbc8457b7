/*
 * Builds an owner drop-down that writes the user's choice into a selection kept by the form.
 */
#include "ui/pages/financials/account_form.h"

#include "ui/controls/plan_owner_dropdown.h"

namespace kestrova::ui {

namespace {

constexpr int ownerWidth = 200;

}  // namespace

PlanOwnerDropdown* AccountForm::ownerField(const QString& key, const PlanOwnerOptions& owners,
                                           OwnerSelection* selection, QWidget* parent) {
  auto* field = new PlanOwnerDropdown(
      owners, *selection,
      [this, selection](const OwnerSelection& chosen) {
        *selection = chosen;
        // Called after the write, so that whatever reacts to the change reads the new owner.
        changed();
      },
      ownerWidth, parent);
  field->dropdown()->setObjectName(key);
  return field;
}

}  // namespace kestrova::ui
