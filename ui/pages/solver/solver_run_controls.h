#pragma once

#include <QWidget>
#include <vector>

#include "app/reactive/provider_container.h"
#include "ui/pages/solver/solver_blocking_problems.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

// Solve (or "Run again"), "Stop and use this" while a run is on, and under them one line per
// problem that keeps the question from being solved.
class SolverRunControls : public QWidget {
  Q_OBJECT
 public:
  explicit SolverRunControls(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);
  QPushButton* runButton() const { return run_; }
  QPushButton* stopButton() const { return stop_; }

 private:
  app::reactive::ProviderContainer& container_;
  QPushButton* run_;
  QPushButton* stop_;
  QVBoxLayout* lines_;
  std::vector<SolverBlockingProblem> shown_;
};

}  // namespace kestrova::ui
