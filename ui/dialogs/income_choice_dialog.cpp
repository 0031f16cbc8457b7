/*
 * Asks which incomes an action applies to, with one check box per income. askToChooseIncomes
 * builds the dialog, hands it to askDialog with a reader that turns the dialog's result into ids,
 * and awaits the answer. The builder and the reader share the rows, pairs of income id and check
 * box: the builder uses them to enable the confirm button, the reader to collect the ticked ids.
 * The dialog owns the boxes as their Qt parent, so the row pointers hold good only while it
 * exists.
 */
#include "ui/dialogs/income_choice_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/state/date_anchor.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/dialog_button_row.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

// The dialog with its check boxes, by income id; outside the anonymous namespace, since the
// asking coroutine holds it.
struct IncomeChoiceDialog {
  QDialog* dialog;
  // In the order of the incomes given, which is therefore the order of the ids answered.
  std::vector<std::pair<std::string, QCheckBox*>> rows;
};

namespace {

constexpr int dialogWidth = 480;

QLabel* wrappedLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  // Without a role, as for the prompt, the property stays unset.
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

IncomeChoiceDialog buildIncomeChoiceDialog(QWidget* parent, const IncomeChoiceQuestion& question,
                                           const std::vector<engine::IncomePtr>& incomes) {
  IncomeChoiceDialog built{new QDialog(parent), {}};
  QDialog* dialog = built.dialog;
  dialog->setObjectName(question.key);
  dialog->setWindowTitle(question.title);
  dialog->setFixedWidth(dialogWidth);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  column->addWidget(wrappedLabel(question.title, "title", dialog));
  if (!question.prompt.isEmpty()) column->addWidget(wrappedLabel(question.prompt, nullptr, dialog));
  for (const auto& income : incomes) {
    auto* box = new QCheckBox(QString::fromStdString(income->name), dialog);
    box->setObjectName(question.rowKeyPrefix + QString::fromStdString(income->id));
    box->setAccessibleName(box->text());
    box->setChecked(true);
    column->addWidget(box, 0, Qt::AlignLeft);
    if (question.showsEndDates) {
      auto* ends = wrappedLabel(incomeEndText(*income), "muted", dialog);
      // Under the box's text, not under its indicator.
      ends->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + Spacing::sm, 0, 0, 0);
      column->addWidget(ends);
    }
    built.rows.emplace_back(income->id, box);
  }
  QPushButton* confirm = addDialogButtonRow(dialog, column, QString(),
                                            {{question.key + QStringLiteral("-confirm"), question.confirmButton}},
                                            DialogEnter::confirmsOnceShown)
                             .confirm();
  // A copy for the slot to keep: it runs after this function has returned, when a reference to the
  // local rows would dangle.
  const auto rows = built.rows;
  const auto refresh = [rows, confirm] {
    confirm->setEnabled(
        std::any_of(rows.begin(), rows.end(), [](const auto& each) { return each.second->isChecked(); }));
  };
  // Connected after the boxes are ticked, so refresh first runs when a box changes. With two
  // incomes, unticking one leaves any_of true and the button enabled; unticking the second
  // disables it.
  for (const auto& each : rows) QObject::connect(each.second, &QCheckBox::toggled, dialog, refresh);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  return built;
}

}  // namespace

QString incomeEndText(const engine::Income& income) {
  if (!income.endDate) return QStringLiteral("No current end date");
  return QStringLiteral("Currently ends ") + QString::fromStdString(engine::dateText(*income.endDate));
}

QCoro::Task<std::optional<std::vector<std::string>>> askToChooseIncomes(QWidget* parent, IncomeChoiceQuestion question,
                                                                        std::vector<engine::IncomePtr> incomes) {
  const IncomeChoiceDialog built = buildIncomeChoiceDialog(parent, question, incomes);
  const auto rows = built.rows;
  // The reader holds its own copy of the rows but reads the live boxes, so it has to run before
  // the dialog is deleted.
  DialogAnswerReader<std::vector<std::string>> read = [rows](int result) -> std::optional<std::vector<std::string>> {
    if (result != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& [id, box] : rows) {
      if (box->isChecked()) ids.push_back(id);
    }
    // Reached when nothing is ticked, for example with no incomes, where no toggle ever runs
    // refresh. Answering none here means a caller never receives an empty list.
    if (ids.empty()) return std::nullopt;
    return ids;
  };
  QCoro::Task<std::optional<std::vector<std::string>>> asking = askDialog(built.dialog, std::move(read));
  std::optional<std::vector<std::string>> chosen = co_await std::move(asking);
  co_return chosen;
}

}  // namespace kestrova::ui
