/*
 * Tracks whether a form's values differ from those it started with and drives its save bar from
 * that. Derived forms create their controllers and then call start(), which takes the reference
 * snapshot; from then on each edit runs through changed(), and a save through save() to the
 * derived submit().
 */
#include "ui/editors/item_form.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/text_controller.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

ItemForm::ItemForm(const QString& key, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), key_(key), onCancel_(std::move(onCancel)), column_(new QVBoxLayout(this)) {
  setObjectName(key_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Spacing::lg);
}

// The controllers are child objects, deleted by the base destructor after this class's members are
// gone. Their listeners call changed(), which reads those members, so they are detached first.
ItemForm::~ItemForm() {
  detachDirtyFormListeners(controllers_, this);
}

TextController* ItemForm::textController(const QString& initialText) {
  auto* controller = new TextController(initialText, this);
  controllers_.push_back(controller);
  return controller;
}

// The derived working values must be set by now, because snapshot() reads them and the result is
// what isDirty() compares against.
void ItemForm::start() {
  initialSnapshot_ = snapshot();
  attachDirtyFormListeners(controllers_, this, [this] { changed(); });
  actions_ = new DirtyFormActions([this] { save(); },
                                  [this] {
                                    if (onCancel_) onCancel_();
                                  },
                                  this);
  actions_->saveButton()->setObjectName(key_ + QStringLiteral("-save"));
  actions_->cancelButton()->setObjectName(key_ + QStringLiteral("-cancel"));
  inputProblem_ = plainLabel(this);
  inputProblem_->setObjectName(key_ + QStringLiteral("-input-problem"));
  inputProblem_->setProperty("textRole", "error");
  inputProblem_->setWordWrap(true);
  inputProblem_->hide();
  column_->addWidget(inputProblem_);
  column_->addWidget(actions_);
  changed();
}

bool ItemForm::isDirty() const {
  return snapshot() != initialSnapshot_;
}

QPushButton* ItemForm::saveButton() const {
  return actions_->saveButton();
}

QPushButton* ItemForm::cancelButton() const {
  return actions_->cancelButton();
}

// The null checks let a derived form call this before start() has made the label and the bar.
void ItemForm::changed() {
  refresh();
  const std::optional<QString> problem = inputProblem();
  if (inputProblem_) {
    inputProblem_->setText(problem.value_or(QString()));
    inputProblem_->setVisible(problem.has_value());
  }
  if (actions_) actions_->setState(isDirty(), canSave() && !problem);
}

void ItemForm::save() {
  // Repeats the conditions behind the button's state, so submit() is not reached on an unchanged
  // or unusable form.
  if (!isDirty() || !canSave() || inputProblem()) return;
  // Qt does not support exceptions passing through its event handling, so a failure ends here as a
  // report.
  try {
    submit();
  } catch (...) {
    app::reportUnexpectedError(saveContext(), std::current_exception());
  }
}

QString trimmedText(const TextController* controller) {
  return controller->text().trimmed();
}

QString nameText(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The marker keeps a missing owner distinct from an empty id in the snapshot.
QString ownerText(const std::optional<std::string>& ownerUserId) {
  return ownerUserId ? QString::fromStdString(*ownerUserId) : QStringLiteral("<joint>");
}

}  // namespace kestrova::ui
