#pragma once

#include <QString>
#include <QWidget>

#include "app/shaping/solver_question.h"

namespace kestrova::ui {

// A one-line way into Find Answers: a lead text and a button that asks `question` about the plan.
// Whoever places it decides what a press does.
class SolverPrompt : public QWidget {
  Q_OBJECT

 public:
  SolverPrompt(app::SolverQuestion question, const QString& leadText, const QString& buttonText,
               QWidget* parent = nullptr);

 signals:
  void pressed(app::SolverQuestion question);
};

}  // namespace kestrova::ui
