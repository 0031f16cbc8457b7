/*
 * Shows the buttons that start and stop a solve, with the problems that block it listed
 * underneath. The constructor wires the clicks to the solver notifier and sends failures to the
 * error log; render() derives the button texts and states from the session and the current
 * problems. No run state is kept here, only the problems last drawn, so that unchanged lines are
 * not rebuilt.
 */
#include "ui/pages/solver/solver_run_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/reporting_failure.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

void logFailure(const char* action, const std::exception_ptr& error) {
  app::reportUnexpectedError(action, error);
}

}  // namespace

SolverRunControls::SolverRunControls(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("solver-run-controls"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* row = new QHBoxLayout;
  row->setSpacing(Spacing::sm);
  run_ = new QPushButton(QStringLiteral("Solve"), this);
  run_->setObjectName(QStringLiteral("solver-run-button"));
  run_->setProperty("variant", "filled");
  run_->setIcon(icon(IconName::play, QPalette::HighlightedText));
  stop_ = new QPushButton(QStringLiteral("Stop and use this"), this);
  stop_->setObjectName(QStringLiteral("solver-stop-button"));
  row->addWidget(run_);
  row->addWidget(stop_);
  row->addStretch(1);
  column->addLayout(row);
  // The lines have a layout of their own so that render() can empty it without touching the
  // buttons.
  lines_ = new QVBoxLayout;
  lines_->setSpacing(Spacing::sm);
  column->addLayout(lines_);
  connect(run_, &QPushButton::clicked, this, [this] {
    startReportingFailure(container_.notifier(app::solverProvider)->run(),
                          [](const std::exception_ptr& error) { logFailure("Calculate answer", error); });
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    startReportingFailure(container_.notifier(app::solverProvider)->stopAndUseThis(),
                          [](const std::exception_ptr& error) { logFailure("Stop the answer", error); });
  });
}

void SolverRunControls::render(const SolverPageInputs& inputs) {
  const app::SolverSessionState& session = inputs.session;
  // The same list decides whether Solve is enabled and which lines are drawn, so the two cannot
  // disagree.
  const std::vector<SolverBlockingProblem> problems =
      solverBlockingProblems(session.draft, inputs.sourcePlan, inputs.household.get());
  run_->setText(session.result ? QStringLiteral("Run again") : QStringLiteral("Solve"));
  run_->setAccessibleName(run_->text());
  run_->setEnabled(solverCanRun(session, problems));
  setShown(stop_, session.isRunning());
  stop_->setText(session.phase == app::SolverRunPhase::stopping ? QStringLiteral("Stopping…")
                                                                : QStringLiteral("Stop and use this"));
  stop_->setAccessibleName(stop_->text());
  // Stopping needs a feasible answer to use, so the button stays disabled until progress holds
  // one. In the stopping phase it is disabled again, which prevents a second request.
  stop_->setEnabled(session.phase == app::SolverRunPhase::running && session.progress &&
                    session.progress->bestFeasible.has_value());
  // Anything that must refresh on each render belongs above this return.
  if (problems == shown_) return;
  shown_ = problems;
  // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
  // both are deleted.
  while (QLayoutItem* item = lines_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const SolverBlockingProblem& problem : problems) {
    QLabel* line = roleLabel(qs(problem.text), "error", this);
    if (!problem.key.empty()) line->setObjectName(qs(problem.key));
    lines_->addWidget(line);
  }
}

}  // namespace kestrova::ui
