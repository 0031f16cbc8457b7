#pragma once

#include <QString>

#include "ui/editors/item_form.h"

class QWidget;

namespace kestrova::ui {

class PlanOwnerDropdown;
struct OwnerSelection;
struct PlanOwnerOptions;

// What the account and debt forms add to the item forms' life cycle: an owner drop-down.
class AccountForm : public ItemForm {
  Q_OBJECT

 protected:
  using ItemForm::ItemForm;

  // The owner drop-down, keyed: a choice is written to `selection`, which the form keeps.
  PlanOwnerDropdown* ownerField(const QString& key, const PlanOwnerOptions& owners, OwnerSelection* selection,
                                QWidget* parent);
};

}  // namespace kestrova::ui
