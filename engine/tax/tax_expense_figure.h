#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/federal_tax_computation_entity.h"

namespace kestrova::engine {

// The id of a tax component's expense of a year: "<idPrefix>_<status key>_<year>".
std::string taxExpenseId(std::string_view idPrefix, TaxFilingStatus filingStatus, int64_t year);

// What a summary reads of a tax component's expense, kept in its place by a run whose results
// show no tax entity: the expense's id would be "<idPrefix>_<status key>_<year>".
// `idPrefix` is the pack's descriptor's, which lives as long as the set-up's law.
struct TaxExpenseFigure {
  std::string_view idPrefix;
  TaxFilingStatus filingStatus = TaxFilingStatus::single;
  int64_t year = 0;
  double amount = 0;
  ExpenseType type = ExpenseType::customExpense;

  std::string id() const { return taxExpenseId(idPrefix, filingStatus, year); }
};

// A year's tax expenses as figures, in the order their entities would come, and the fields of
// the federal computation entity that would come among them (held apart: every evaluation and
// settlement preview carries these figures, nearly always without the fields).
struct TaxExpenseFigures {
  std::vector<TaxExpenseFigure> expenses;
  std::shared_ptr<const FederalTaxComputationFields> federalComputation;

  // How many entities the figures stand for.
  size_t entityCount() const { return expenses.size() + (federalComputation ? 1 : 0); }
};

}  // namespace kestrova::engine
