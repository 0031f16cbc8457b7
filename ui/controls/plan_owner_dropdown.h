#pragma once

#include <QWidget>
#include <functional>

#include "ui/controls/choice_dropdown.h"
#include "ui/controls/owner_selector.h"

namespace kestrova::ui {

// "Owner": one entry per household member, then "Joint" for a household of two or more. It
// shows the normalized selection, takes no space without members, and reports the user's choice.
class PlanOwnerDropdown : public QWidget {
 public:
  PlanOwnerDropdown(PlanOwnerOptions options, OwnerSelection selection,
                    std::function<void(const OwnerSelection&)> onChanged, int width, QWidget* parent = nullptr);

  void setOptions(PlanOwnerOptions options);
  void setSelection(const OwnerSelection& selection);
  ChoiceDropdown<OwnerSelection>* dropdown() const { return dropdown_; }

 private:
  void refresh();

  PlanOwnerOptions options_;
  OwnerSelection selection_;
  ChoiceDropdown<OwnerSelection>* dropdown_;
};

}  // namespace kestrova::ui
