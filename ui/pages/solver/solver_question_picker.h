#pragma once

#include <QWidget>
#include <array>

#include "app/reactive/provider_container.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QLabel;

namespace kestrova::ui {

class ChoiceTile;
class FlowLayout;
class IconGlyph;

// "What do you want to know?": the four question cards before a question is chosen, then one
// chip per question with the chosen one's description under them. Four cards or chips share a
// row from 720 wide, else two chips (and one card) a row.
class SolverQuestionPicker : public QWidget {
  Q_OBJECT
 public:
  explicit SolverQuestionPicker(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  void place();

  app::reactive::ProviderContainer& container_;
  QWidget* cardsHost_;
  QWidget* chipsHost_;
  std::array<ChoiceTile*, 4> cards_{};
  std::array<ChoiceTile*, 4> chips_{};
  QWidget* description_;
  IconGlyph* descriptionIcon_;
  QLabel* descriptionQuestion_;
  QLabel* descriptionText_;
};

}  // namespace kestrova::ui
