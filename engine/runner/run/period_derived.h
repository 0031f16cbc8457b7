#pragma once

#include <string_view>

#include "engine/base/date_time.h"
#include "engine/results/compact_period_summaries.h"
#include "engine/results/tax_key_positions.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/income.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

// A copy of a derived entity dated from `from` to `to`, made one-time: how incomes, expenses and
// sales keep what they derive.
EntityPtr stampDerivedEntity(const Entity& entity, const DateTime& from, const DateTime& to);
// Keeps a holding's yield among the period's derived entities, dated from `from` to `to` with
// its own frequency, when the run keeps detail.
void keepPeriodDerived(RunState& state, const Entity& derived, const DateTime& from, const DateTime& to);
// The same for an entity nobody changes after: a run without snapshots reads no dates, so it keeps
// the entity itself.
void keepPeriodDerived(RunState& state, const EntityPtr& derived, const DateTime& from, const DateTime& to);
// Whether the run keeps more of what a move derives than a summary reads: the cash an income
// deposits or a sale frees, the dates and source of a paid expense.
inline bool keepsDerivedDetails(const RunState& state) {
  return state.keepDetail && !state.yieldsAsFigures;
}
// Keeps the figures of the entity the holding under `handle` would derive with the id ending
// `idEnding` (a text that lives as long as the program).
void keepPeriodYield(RunState& state, EntityHandle handle, EntityType type, std::string_view idEnding, double value);
// Keeps what a summary reads of a paid expense, for a run that keeps yields as figures.
void keepPeriodExpense(RunState& state, ExpenseType type, double value);
// The same for `income` paid at `value`.
void keepPeriodIncome(RunState& state, const Income& income, double value);
// The same for an income of `type` whose source is named `sourceName`.
void keepPeriodIncome(RunState& state, IncomeType type, std::string_view sourceName, double value);
// Keeps what a summary reads of a year's tax expenses kept as figures, their keys placed in
// `summaries`' table by `keyPositions`: the health care ones among the period's paid expenses, as
// their entities would be, the others and the federal computation among the period's tax entities.
void keepPeriodTaxes(RunState& state, CompactPeriodSummaries& summaries, TaxKeyPositions& keyPositions,
                     TaxExpenseFigures figures);

}  // namespace kestrova::engine
