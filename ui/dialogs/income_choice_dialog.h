#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"

namespace kestrova::ui {

// What one asking of the income choice shows: the dialog's key and texts, the key prefix of its
// check boxes (followed by each income's id), and whether each row tells when the income ends
// now.
struct IncomeChoiceQuestion {
  QString key;
  QString title;
  // A line above the rows; none when empty.
  QString prompt;
  QString rowKeyPrefix;
  QString confirmButton;
  bool showsEndDates = false;
};

// Asks which of the incomes to act on, all ticked at first; the confirm button is enabled only
// while one is ticked. The ticked ids in the incomes' order when confirmed, none on any other way
// out.
QCoro::Task<std::optional<std::vector<std::string>>> askToChooseIncomes(QWidget* parent, IncomeChoiceQuestion question,
                                                                        std::vector<engine::IncomePtr> incomes);

// "Currently ends 2040-06-30", or "No current end date".
QString incomeEndText(const engine::Income& income);

}  // namespace kestrova::ui
