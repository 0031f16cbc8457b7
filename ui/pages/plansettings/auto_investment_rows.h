#pragma once

#include <QString>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"

// What the Plan Settings tab shows of a plan's automatic investments. Pure.
namespace kestrova::ui {

using AccountNames = engine::OrderedMap<std::string, std::string>;

struct AutoInvestmentRow {
  std::string id;
  // Name, strategy, amount, frequency, "From → To".
  std::vector<QString> cells;

  bool operator==(const AutoInvestmentRow&) const = default;
};

// The known names of every stored account and holding, today's accounts' names over them.
AccountNames accountNameMap(const AccountNames& known, const engine::CurrentFinancialState& today);

// One row per automatic investment in the plan's order; an account the map does not name shows
// by its id.
std::vector<AutoInvestmentRow> autoInvestmentRows(const engine::FinancialPlan& plan, const AccountNames& names);

// "No automatic contributions set up", "1 rule", "3 rules".
QString autoInvestmentsSummary(size_t count);

}  // namespace kestrova::ui
