#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/verdict.h"
#include "engine/plan/financial_plan.h"

// What the Income & Expenses tab shows of a plan, worked out without widgets.
namespace kestrova::ui {

struct CashFlowRow {
  std::string id;
  std::vector<QString> cells;

  bool operator==(const CashFlowRow&) const = default;
};

struct CashFlowView {
  std::optional<app::Verdict> note;
  QString annualIncome;
  QString annualExpenses;
  // "Active in <first year>".
  QString totalsCaption;
  // Whether the tables have the "Active" column: some income or expense has a date.
  bool showsActive = false;
  std::vector<CashFlowRow> incomes;
  std::vector<CashFlowRow> expenses;

  bool operator==(const CashFlowView&) const = default;
};

CashFlowView cashFlowView(const engine::FinancialPlan& plan);

// "Name", "Type", "Amount", and "Active" when asked for.
std::vector<QString> cashFlowColumnLabels(bool showsActive);

}  // namespace kestrova::ui
