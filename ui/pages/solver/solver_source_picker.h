#pragma once

#include <QWidget>
#include <string>

#include "app/reactive/provider_container.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/pages/solver/solver_page_inputs.h"

namespace kestrova::ui {

class ChoiceTile;

// "Based on": one of the saved plans or a few quick numbers, as two cards side by side from
// 560 wide (else stacked), and, for a plan, which one.
class SolverSourcePicker : public QWidget {
  Q_OBJECT
 public:
  explicit SolverSourcePicker(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);
  ChoiceDropdown<std::string>* planDropdown() const { return plan_; }

 private:
  void place();
  void choosePlan(const std::optional<std::string>& planId);

  app::reactive::ProviderContainer& container_;
  QWidget* cardsHost_;
  ChoiceTile* planMode_;
  ChoiceTile* quickMode_;
  QWidget* planRow_;
  ChoiceDropdown<std::string>* plan_;
  app::PlanList plans_;
};

}  // namespace kestrova::ui
