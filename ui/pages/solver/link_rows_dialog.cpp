/*
 * Asks which suggested income rows end at retirement and writes the choice into the plan's draft.
 * Rows are suggested from the given plan and user; with none, or when the dialog is dismissed, the
 * draft is left alone.
 */
#include "ui/pages/solver/link_rows_dialog.h"

#include <QPointer>

#include "app/plan/retirement_income_linking.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/dialogs/income_choice_dialog.h"

namespace kestrova::ui {

namespace {

IncomeChoiceQuestion linkQuestion() {
  return {.key = QStringLiteral("solver-link-retirement-dialog"),
          .title = QStringLiteral("Which income ends when you retire?"),
          .rowKeyPrefix = QStringLiteral("solver-link-retirement-"),
          .confirmButton = QStringLiteral("End at retirement")};
}

}  // namespace

// The plan and user id are taken by value, so they last while the coroutine waits for the dialog.
// The container is a reference and has to outlive that wait.
QCoro::Task<> askToLinkIncomeRowsToRetirement(QWidget* page, app::reactive::ProviderContainer& container,
                                              engine::FinancialPlanPtr plan, std::string userId) {
  QPointer<QWidget> shown(page);
  std::vector<engine::IncomePtr> suggested = app::suggestedRetirementIncomeRows(*plan, userId);
  if (suggested.empty()) co_return;
  QCoro::Task<std::optional<std::vector<std::string>>> asking =
      askToChooseIncomes(page, linkQuestion(), std::move(suggested));
  const std::optional<std::vector<std::string>> chosen = co_await std::move(asking);
  // A page destroyed during the wait also drops the choice.
  if (!shown || !chosen) co_return;
  const auto household = container.read(app::currentUserContextProvider);
  container.notifier(app::draftPlanProvider(plan->id))
      ->update(app::linkIncomeRowsToRetirement(*chosen, plan, household.get(), userId));
}

}  // namespace kestrova::ui
