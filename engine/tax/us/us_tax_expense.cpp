/*
 * Records the expense of one tax component in the result of a calculation step. keepUsTaxExpense
 * reads the evaluation's output mode and appends either an entity, built by usTaxExpense, or a
 * plain figure. Wording and id prefix come from the pack's descriptor for the component, while
 * status, year and start time come from the evaluation.
 */
#include "engine/tax/us/us_tax_expense.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/state/expense.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

EntityPtr usTaxExpense(const TaxRulePack& pack, std::string_view component, TaxFilingStatus filingStatus, int64_t year,
                       double amount, const Json& details, const DateTime& time, ExpenseType type) {
  const TaxExpenseDescriptor& descriptor = pack.descriptorFor(component);
  const std::string yearText = std::to_string(year);
  // Settlements that keep their entities make several a year: the name is allocated once.
  std::string name;
  // The extra 1 is the space between label and year.
  name.reserve(descriptor.label.size() + yearText.size() + 1);
  name.append(descriptor.label).append(" ").append(yearText);
  // Made before the parameters, so that building them throws nowhere (GCC 12 warns otherwise).
  std::string id = taxExpenseId(descriptor.idPrefix, filingStatus, year);
  // Null details leave the notes unset; dumping them would store the text "null" instead.
  std::optional<std::string> notes = details.is_null() ? std::nullopt : std::optional<std::string>(details.dump());
  return std::make_shared<Expense>(ExpenseParams{
      .flow = {.id = std::move(id),
               .name = std::move(name),
               .value = amount,
               .annualAmount = amount,
               .frequency = Frequency::annual,
               .inflationAdjustedValue = amount,
               .startDate = time},
      .type = type,
      .notes = std::move(notes),
  });
}

void keepUsTaxExpense(TaxEntityCalculation& step, const UsTaxEvaluation& evaluation, const TaxRulePack& pack,
                      std::string_view component, double amount, FunctionRef<UsTaxExpenseDetails()> details,
                      ExpenseType type) {
  const TaxFilingStatus filingStatus = evaluation.context.filingStatus;
  const int64_t year = evaluation.taxYear.year;
  if (evaluation.buildsEntities()) {
    // `details` is called only in this branch, so bare entities avoid the cost of building them
    // and get a null Json, which means no notes.
    const Json notes = evaluation.buildsDetails() ? usTaxExpenseNotes(pack, details()) : Json();
    step.entities.push_back(usTaxExpense(pack, component, filingStatus, year, amount, notes, evaluation.time, type));
    // Returns so that the same expense is not kept a second time as a figure.
    return;
  }
  // Keeps the prefix, status and year that an entity's id is made from, without building the id or
  // the name.
  step.expenseFigures.expenses.push_back({.idPrefix = pack.descriptorFor(component).idPrefix,
                                          .filingStatus = filingStatus,
                                          .year = year,
                                          .amount = amount,
                                          .type = type});
}

}  // namespace kestrova::engine
