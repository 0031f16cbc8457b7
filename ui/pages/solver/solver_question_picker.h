#pragma once

#include <QWidget>
#include <array>

#include "app/reactive/provider_container.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QLabel;

namespace kestrova::ui {

class ChoiceTile;
class IconGlyph;
class SolverQuestionCards;

// "What do you want to know?": the four question cards before a question is chosen, then one
// chip per question with the chosen one's description under them. From 720 wide two cards or
// four chips share a row, else one card or two chips.
class SolverQuestionPicker : public QWidget {
  Q_OBJECT
 public:
  explicit SolverQuestionPicker(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  void placeChips();

  app::reactive::ProviderContainer& container_;
  SolverQuestionCards* cards_;
  QWidget* chipsHost_;
  std::array<ChoiceTile*, 4> chips_{};
  QWidget* description_;
  IconGlyph* descriptionIcon_;
  QLabel* descriptionQuestion_;
  QLabel* descriptionText_;
};

}  // namespace kestrova::ui
