/*
 * Turns the owner options and the wanted selection into dropdown entries. The constructor and both
 * setters store their input and then go through refresh, which rebuilds the entries, sets the
 * value and last decides visibility. A user's pick goes to onChanged and leaves selection_ as it
 * is until the host calls setSelection.
 */
#include "ui/controls/plan_owner_dropdown.h"

#include <QVBoxLayout>

namespace kestrova::ui {

PlanOwnerDropdown::PlanOwnerDropdown(PlanOwnerOptions options, OwnerSelection selection,
                                     std::function<void(const OwnerSelection&)> onChanged, int width, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)) {
  const QString label = QStringLiteral("Owner");
  dropdown_ = new ChoiceDropdown<OwnerSelection>(
      label, [onChanged = std::move(onChanged)](const std::optional<OwnerSelection>& choice) {
        // An empty choice is dropped, so onChanged is called with an actual owner.
        if (choice && onChanged) onChanged(*choice);
      });
  dropdown_->setObjectName(QStringLiteral("plan-owner-dropdown"));
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(labeledField(label, dropdown_, this));
  refresh();
}

void PlanOwnerDropdown::setOptions(PlanOwnerOptions options) {
  if (options == options_) return;
  options_ = std::move(options);
  refresh();
}

void PlanOwnerDropdown::setSelection(const OwnerSelection& selection) {
  selection_ = selection;
  refresh();
}

void PlanOwnerDropdown::refresh() {
  std::vector<DropdownEntry<OwnerSelection>> entries;
  for (const auto& user : options_.users) {
    entries.push_back({OwnerSelection::of(user.id), QString::fromStdString(user.displayName())});
  }
  if (options_.hasJoint()) entries.push_back({OwnerSelection::joint(), QString::fromUtf8(jointOwnerLabel)});
  dropdown_->setEntries(std::move(entries));
  // Only the shown value is normalized. selection_ keeps what the host asked for, so later options
  // are matched against that request again.
  dropdown_->setValue(options_.normalizeSelection(selection_));
  // A window of its own is shown by its host, never from here.
  if (!options_.hasUsers()) {
    hide();
  } else if (parentWidget()) {
    show();
  }
}

}  // namespace kestrova::ui
