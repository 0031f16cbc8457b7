#pragma once

#include <QWidget>

#include "app/reactive/provider_container.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace kestrova::ui {

class DisclosureSection;
class SolverNumberField;
class SliderValueBubbles;

// "Conditions": whether an answer must succeed in a share of simulated markets (and which
// market simulation measures it) or only never run out in one steady projection, and whether
// it must end above a net-worth floor. Letting go of the slider also makes its value the
// user-wide success-rate target.
class SolverConditionsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SolverConditionsPanel(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);
  QSlider* slider() const { return slider_; }
  SliderValueBubbles* sliderBubbles() const { return sliderBubbles_; }

 private:
  void edit(const std::function<void(app::SolverDraft&)>& change, const char* touchedKey = nullptr);

  app::reactive::ProviderContainer& container_;
  app::SolverDraft draft_;
  DisclosureSection* section_;
  QCheckBox* requireRate_;
  QLabel* requireRateNote_;
  QWidget* rateRows_;
  QSlider* slider_;
  SliderValueBubbles* sliderBubbles_;
  QLabel* rateLabel_;
  ChoiceDropdown<app::SolverMarketModel>* market_;
  QLabel* marketNote_;
  QCheckBox* requireFloor_;
  QWidget* floorHost_;
  SolverNumberField* floor_ = nullptr;
};

// "90% recommended" at 90, "91%" otherwise.
QString solverSuccessRateLabel(double rate);
// The line under "Conditions".
QString solverConditionsSummary(const app::SolverDraft& draft);

}  // namespace kestrova::ui
