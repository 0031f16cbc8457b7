#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/shaping/solver_question.h"
#include "ui/controls/clickable_area.h"
#include "ui/text/solver_question_options.h"
#include "ui/theme/icons.h"

class QGridLayout;

namespace kestrova::ui {

// The icon a question's card, chip and description draw.
IconName questionIcon(app::SolverQuestion question);

// One question as a large card: its icon, the question in bold and what Find Answers looks for.
// Assistive technology meets one button named "<title>. <question>".
class SolverQuestionCard : public ClickableArea {
  Q_OBJECT

 public:
  explicit SolverQuestionCard(const SolverQuestionOption& option, QWidget* parent = nullptr);

  app::SolverQuestion question() const { return question_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  app::SolverQuestion question_;
};

// The Find Answers questions as cards, two to a row from 720 wide, else one; the cards of a row
// share its width and its height. A pick reaches `onPick` only while the cards are enabled; the
// host decides what it does.
class SolverQuestionCards : public QWidget {
  Q_OBJECT

 public:
  static constexpr int twoPerRowWidth = 720;

  using Pick = std::function<void(app::SolverQuestion question)>;

  SolverQuestionCards(const std::vector<SolverQuestionOption>& options, int spacing, Pick onPick,
                      QWidget* parent = nullptr);

  void setCardsEnabled(bool enabled);
  const std::vector<SolverQuestionCard*>& cards() const { return cards_; }
  int cardsPerRow() const { return perRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(int perRow);

  std::vector<SolverQuestionCard*> cards_;
  QGridLayout* grid_;
  int perRow_ = 0;
};

}  // namespace kestrova::ui
