/*
 * Asks for the name of the plan that a draft is saved into. askSaveDraftAsNewPlanName collects the
 * names of the listed plans, then hands the asker a question whose check is validateNewPlanName
 * against those names.
 */
#include "ui/dialogs/save_as_new_plan_dialog.h"

#include "app/state/plans/plans_provider.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

// Empty when the provider has no value to give; the check then refuses only blank names.
QStringList listedPlanNames(app::reactive::ProviderContainer& container) {
  QStringList names;
  const auto plans = container.read(app::plansProvider);
  if (const app::PlanList* list = plans.valueOrNull()) {
    for (const engine::FinancialPlanPtr& plan : *list) names << QString::fromStdString(plan->name);
  }
  return names;
}

}  // namespace

// Expects the new name already trimmed, and trims only the existing ones: "WORK LONGER" matches a
// listed "  Work longer  ", as both fold to "work longer". The message quotes the name as typed,
// not as listed.
QString validateNewPlanName(const QString& trimmedName, const QStringList& existingNames) {
  if (trimmedName.isEmpty()) return QStringLiteral("Plan name is required");
  const QString folded = trimmedName.toLower();
  for (const QString& existing : existingNames) {
    if (existing.trimmed().toLower() == folded) {
      return QStringLiteral("A plan named \"%1\" already exists").arg(trimmedName);
    }
  }
  return {};
}

QCoro::Task<std::optional<QString>> askSaveDraftAsNewPlanName(QWidget* parent,
                                                              app::reactive::ProviderContainer& container,
                                                              const QString& planName, NameAsker ask) {
  // Read once, before the dialog opens, and copied into the check; a plan listed later is not
  // noticed.
  const QStringList existing = listedPlanNames(container);
  // The question is a temporary that ends with this statement, so an asker must copy whatever it
  // needs after returning its task, as askForName does.
  return ask(parent, {.key = QStringLiteral("save-as-new-plan-dialog"),
                      .title = QStringLiteral("Save as new plan"),
                      .text = QStringLiteral("Your unsaved changes are saved into a brand-new plan. \"%1\" keeps its "
                                             "last saved values.")
                                  .arg(planName),
                      .fieldLabel = QStringLiteral("New plan name"),
                      .initialText = planName + QString::fromUtf8(Texts::copySuffix),
                      .confirmButton = QStringLiteral("Save as new"),
                      .fieldKey = QStringLiteral("save-as-new-plan-name-field"),
                      .confirmKey = QStringLiteral("save-as-new-plan-confirm-button"),
                      .validate = [existing](const QString& name) { return validateNewPlanName(name, existing); }});
}

}  // namespace kestrova::ui
