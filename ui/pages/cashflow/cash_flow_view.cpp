/*
 * Turns a plan into the finished texts that the page shows: note, totals, caption and table rows.
 * It only reads the plan and keeps no state, so the page can build a new view at each sync and
 * compare it with the last.
 */
#include "ui/pages/cashflow/cash_flow_view.h"

#include <algorithm>

#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/plans/plan_checks.h"
#include "ui/text/enum_labels.h"

namespace kestrova::ui {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// One bound is enough: an item with a start and no end still counts as dated.
bool hasActiveWindow(const engine::FlowEntity& item) {
  return item.startDate.has_value() || item.endDate.has_value();
}

// The cells follow the order of cashFlowColumnLabels, and both add the fourth under the same flag.
// Change one without the other and values land under the wrong heading.
template <typename Item, typename TypeLabel>
CashFlowRow rowOf(const Item& item, TypeLabel typeLabel, bool showsActive) {
  std::vector<QString> cells{qs(item.name), typeLabel(item.type),
                             qs(app::frequencyAmountText(
                                 item.frequency(), frequencyLabel(item.frequency()).toStdString(), item.annualAmount))};
  if (showsActive) cells.push_back(qs(app::formatActiveWindow(item.startDate, item.endDate)));
  return {item.id, std::move(cells)};
}

}  // namespace

CashFlowView cashFlowView(const engine::FinancialPlan& plan) {
  const auto dated = [](const auto& item) { return hasActiveWindow(*item); };
  // Decided over both lists together: a single dated income also gives the expense table its
  // "Active" column.
  const bool showsActive = std::any_of(plan.incomes.begin(), plan.incomes.end(), dated) ||
                           std::any_of(plan.expenses.begin(), plan.expenses.end(), dated);
  const app::AnnualCashFlowTotals totals = app::calculateAnnualCashFlowTotals(plan);
  CashFlowView view{.note = app::cashFlowCrossoverVerdict(plan),
                    .annualIncome = qs(app::formatCurrencyCompact(totals.annualIncome)),
                    .annualExpenses = qs(app::formatCurrencyCompact(totals.annualExpenses)),
                    .totalsCaption = QStringLiteral("Active in %1").arg(totals.year),
                    .showsActive = showsActive};
  for (const auto& income : plan.incomes) view.incomes.push_back(rowOf(*income, incomeTypeLabel, showsActive));
  for (const auto& expense : plan.expenses) view.expenses.push_back(rowOf(*expense, expenseTypeLabel, showsActive));
  return view;
}

std::vector<QString> cashFlowColumnLabels(bool showsActive) {
  std::vector<QString> labels{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Amount")};
  if (showsActive) labels.push_back(QStringLiteral("Active"));
  return labels;
}

}  // namespace kestrova::ui
