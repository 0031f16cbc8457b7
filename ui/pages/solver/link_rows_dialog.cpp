#include "ui/pages/solver/link_rows_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/plan/retirement_income_linking.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

// The dialog with its check boxes, by income id; outside the anonymous namespace, since the
// asking coroutine holds it.
struct LinkRowsDialog {
  QDialog* dialog;
  std::vector<std::pair<std::string, QCheckBox*>> rows;
};

namespace {

LinkRowsDialog buildLinkRowsDialog(QWidget* parent, const std::vector<engine::IncomePtr>& incomes) {
  LinkRowsDialog built{new QDialog(parent), {}};
  QDialog* dialog = built.dialog;
  dialog->setObjectName(QStringLiteral("solver-link-retirement-dialog"));
  dialog->setWindowTitle(QStringLiteral("Which income ends when you retire?"));
  dialog->setFixedWidth(480);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  column->addWidget(roleLabel(dialog->windowTitle(), "title", dialog));
  auto* row = new QHBoxLayout;
  auto* cancel = new QPushButton(QString::fromUtf8(Texts::cancel), dialog);
  cancel->setProperty("variant", "text");
  cancel->setAutoDefault(false);
  auto* confirm = new QPushButton(QStringLiteral("End at retirement"), dialog);
  confirm->setObjectName(QStringLiteral("solver-link-retirement-confirm"));
  confirm->setProperty("variant", "filled");
  for (const auto& income : incomes) {
    auto* box = new QCheckBox(qs(income->name), dialog);
    box->setObjectName(QStringLiteral("solver-link-retirement-") + qs(income->id));
    box->setAccessibleName(box->text());
    box->setChecked(true);
    column->addWidget(box, 0, Qt::AlignLeft);
    built.rows.emplace_back(income->id, box);
  }
  const auto rows = built.rows;
  const auto refresh = [rows, confirm] {
    confirm->setEnabled(
        std::any_of(rows.begin(), rows.end(), [](const auto& each) { return each.second->isChecked(); }));
  };
  for (const auto& each : rows) QObject::connect(each.second, &QCheckBox::toggled, dialog, refresh);
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  column->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  return built;
}

}  // namespace

QCoro::Task<> askToLinkIncomeRowsToRetirement(QWidget* page, app::reactive::ProviderContainer& container,
                                              engine::FinancialPlanPtr plan, std::string userId) {
  QPointer<QWidget> shown(page);
  const std::vector<engine::IncomePtr> suggested = app::suggestedRetirementIncomeRows(*plan, userId);
  if (suggested.empty()) co_return;
  const LinkRowsDialog built = buildLinkRowsDialog(page, suggested);
  const auto rows = built.rows;
  DialogAnswerReader<std::vector<std::string>> read = [rows](int result) -> std::optional<std::vector<std::string>> {
    if (result != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& [id, box] : rows) {
      if (box->isChecked()) ids.push_back(id);
    }
    return ids;
  };
  QCoro::Task<std::optional<std::vector<std::string>>> asking = askDialog(built.dialog, std::move(read));
  const std::optional<std::vector<std::string>> chosen = co_await std::move(asking);
  if (!shown || !chosen || chosen->empty()) co_return;
  const auto household = container.read(app::currentUserContextProvider);
  container.notifier(app::draftPlanProvider(plan->id))
      ->update(app::linkIncomeRowsToRetirement(*chosen, plan, household.get(), userId));
}

}  // namespace kestrova::ui
