#include "ui/pages/financials/account_form.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/text_controller.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int ownerWidth = 200;

}  // namespace

AccountForm::AccountForm(const QString& key, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), key_(key), onCancel_(std::move(onCancel)), column_(new QVBoxLayout(this)) {
  setObjectName(key_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Spacing::lg);
}

AccountForm::~AccountForm() {
  detachDirtyFormListeners(controllers_, this);
}

QString AccountForm::trimmed(const TextController* controller) {
  return controller->text().trimmed();
}

TextController* AccountForm::textController(const QString& initialText) {
  auto* controller = new TextController(initialText, this);
  controllers_.push_back(controller);
  return controller;
}

PlanOwnerDropdown* AccountForm::ownerField(const QString& key, const PlanOwnerOptions& owners,
                                           OwnerSelection* selection, QWidget* parent) {
  auto* field = new PlanOwnerDropdown(
      owners, *selection,
      [this, selection](const OwnerSelection& chosen) {
        *selection = chosen;
        changed();
      },
      ownerWidth, parent);
  field->dropdown()->setObjectName(key);
  return field;
}

void AccountForm::start() {
  initialSnapshot_ = snapshot();
  attachDirtyFormListeners(controllers_, this, [this] { changed(); });
  actions_ = new DirtyFormActions([this] { save(); },
                                  [this] {
                                    if (onCancel_) onCancel_();
                                  },
                                  this);
  actions_->saveButton()->setObjectName(key_ + QStringLiteral("-save"));
  actions_->cancelButton()->setObjectName(key_ + QStringLiteral("-cancel"));
  column_->addWidget(actions_);
  changed();
}

bool AccountForm::isDirty() const {
  return snapshot() != initialSnapshot_;
}

QPushButton* AccountForm::saveButton() const {
  return actions_->saveButton();
}

QPushButton* AccountForm::cancelButton() const {
  return actions_->cancelButton();
}

void AccountForm::changed() {
  refresh();
  if (actions_) actions_->setState(isDirty(), canSave());
}

void AccountForm::save() {
  if (!isDirty() || !canSave()) return;
  try {
    submit();
  } catch (...) {
    app::reportUnexpectedError(saveContext(), std::current_exception());
  }
}

}  // namespace kestrova::ui
