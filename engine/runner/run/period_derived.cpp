#include "engine/runner/run/period_derived.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::engine {
namespace {

// Appends `figure`, growing the list out of line so that the common append stays short: a run
// keeping summaries appends a figure at every yield and paid flow. The growth uses emplace_back, as a
// push_back shared with the common append would be called there instead of inlined.
template <typename Figure>
[[gnu::noinline]] void appendGrowing(std::vector<Figure>& figures, const Figure& figure) {
  figures.emplace_back(figure);
}

template <typename Figure>
void append(std::vector<Figure>& figures, const Figure& figure) {
  if (figures.size() == figures.capacity()) {
    appendGrowing(figures, figure);
  } else {
    figures.push_back(figure);
  }
}

std::shared_ptr<Entity> datedCopy(const Entity& entity, const DateTime& from, const DateTime& to) {
  const std::shared_ptr<Entity> dated = entity.clone();
  dated->startDate = from;
  dated->endDate = to;
  return dated;
}

// Appends a yield's figure out of line, growing the list as needed: what a yield does when the
// list is full or its source is not the handle's recent one. It uses emplace_back, so that the
// push_back of appendYield stays its only use, inlined.
[[gnu::noinline]] void appendYieldOutOfLine(RunState& state, uint32_t source, double value) {
  state.periodYields.emplace_back(
      PeriodHoldingYield{.before = state.periodDerived.size(), .source = source, .value = value});
}

// Appends a yield's figure: the common case calls nothing, so that keepPeriodYield needs no frame.
[[gnu::always_inline]] inline void appendYield(RunState& state, uint32_t source, double value) {
  std::vector<PeriodHoldingYield>& yields = state.periodYields;
  if (yields.size() == yields.capacity()) return appendYieldOutOfLine(state, source, value);
  const PeriodHoldingYield yield{.before = state.periodDerived.size(), .source = source, .value = value};
  yields.push_back(yield);
}

// keepPeriodYield for a yield whose source is not the one its handle last used for its type.
[[gnu::noinline]] void keepPeriodYieldOfAnotherSource(RunState& state, EntityHandle handle, EntityType type,
                                                      std::string_view idEnding, double value) {
  appendYieldOutOfLine(state, state.yieldSources.indexOf(handle, type, idEnding, state.entities.fieldsSource(handle)),
                       value);
}

}  // namespace

EntityPtr stampDerivedEntity(const Entity& entity, const DateTime& from, const DateTime& to) {
  const std::shared_ptr<Entity> stamped = datedCopy(entity, from, to);
  stamped->eventFrequency = Frequency::oneTime;
  return stamped;
}

void keepPeriodDerived(RunState& state, const Entity& derived, const DateTime& from, const DateTime& to) {
  if (state.keepDetail) state.periodDerived.push_back(datedCopy(derived, from, to));
}

void keepPeriodDerived(RunState& state, const EntityPtr& derived, const DateTime& from, const DateTime& to) {
  if (!state.keepDetail) return;
  state.periodDerived.push_back(state.keepEntityDetails ? datedCopy(*derived, from, to) : derived);
}

void keepPeriodYield(RunState& state, EntityHandle handle, EntityType type, std::string_view idEnding, double value) {
  const uint32_t recent = state.yieldSources.recentPlaceOf(handle, type, idEnding, state.entities.fieldsSource(handle));
  if (recent == 0) return keepPeriodYieldOfAnotherSource(state, handle, type, idEnding, value);
  appendYield(state, recent - 1, value);
}

void keepPeriodExpense(RunState& state, ExpenseType type, double value) {
  append(state.periodExpenses, {.before = state.periodDerived.size(), .type = type, .value = value});
}

void keepPeriodIncome(RunState& state, const Income& income, double value) {
  // An income without a source name is neither kind, as one with an empty name.
  keepPeriodIncome(state, income.type, income.sourceName ? std::string_view(*income.sourceName) : std::string_view(),
                   value);
}

void keepPeriodIncome(RunState& state, IncomeType type, std::string_view sourceName, double value) {
  append(state.periodIncomes, {.before = state.periodDerived.size(),
                               .type = type,
                               .value = value,
                               .requiredMinimumDistribution = sourceName == "requiredMinimumDistribution",
                               .rothConversion = sourceName == "rothConversion"});
}

void keepPeriodTaxes(RunState& state, CompactPeriodSummaries& summaries, TaxKeyPositions& keyPositions,
                     TaxExpenseFigures figures) {
  if (figures.federalComputation && !state.periodFederalComputation) {
    state.periodFederalComputation = {.before = state.periodTaxEntities.size(),
                                      .fields = std::move(figures.federalComputation)};
  }
  for (const TaxExpenseFigure& expense : figures.expenses) {
    if (expense.type == ExpenseType::healthCare) {
      keepPeriodExpense(state, expense.type, expense.amount);
      continue;
    }
    state.periodTaxes.push_back({.before = state.periodTaxEntities.size(),
                                 .keyPosition = keyPositions.positionOf(summaries, expense),
                                 .value = expense.amount});
  }
}

}  // namespace kestrova::engine
