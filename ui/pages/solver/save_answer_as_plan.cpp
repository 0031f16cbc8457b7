#include "ui/pages/solver/save_answer_as_plan.h"

#include <QPointer>

#include "app/services/app_error_log.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/snack_bar.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

// Built outside the coroutine (GCC 12 miscompiles string literals in them).
NameQuestion planNameQuestion() {
  return {.key = QStringLiteral("solver-save-plan-dialog"),
          .title = QStringLiteral("Save as a plan"),
          .fieldLabel = QString::fromUtf8(Texts::planName),
          .initialText = QStringLiteral("Plan from Solve"),
          .confirmButton = QString::fromUtf8(Texts::save)};
}

constexpr const char* saveContext = "Save plan";

QString notSavedMessage() {
  return QStringLiteral("The plan could not be saved. Please try again.");
}

}  // namespace

QCoro::Task<bool> saveAnswerAsPlan(QWidget* page, app::reactive::ProviderContainer& container, NameAsker askName) {
  QPointer<QWidget> shown(page);
  if (!container.read(app::solverProvider).hasUnsavedStandaloneAnswer()) co_return false;
  const NameQuestion question = planNameQuestion();
  QCoro::Task<std::optional<QString>> asking = askName(page, question);
  const std::optional<QString> name = co_await std::move(asking);
  if (!shown || !name || name->isEmpty()) co_return false;
  try {
    const std::shared_ptr<app::SolverNotifier> solver = container.notifier(app::solverProvider);
    QCoro::Task<engine::FinancialPlanPtr> saving =
        solver->saveStandalonePlan(name->toStdString(), app::SolverCurrentFinancialsChoice::keep);
    const engine::FinancialPlanPtr saved = co_await std::move(saving);
    co_return saved != nullptr;
  } catch (const std::exception&) {
    app::reportUnexpectedError(saveContext, std::current_exception());
    if (shown) showSnackBar(shown, notSavedMessage());
    co_return false;
  }
}

}  // namespace kestrova::ui
