#pragma once

#include "engine/base/date_time.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_entity_output.h"
#include "engine/tax/us/us_tax_year.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// One evaluation as the steps after the federal computation read it: the context and its tax
// year, the income with its federal figures, and the tax event the expenses start at.
struct UsTaxEvaluation {
  const TaxContext& context;
  const UsTaxYear& taxYear;
  const UsaIncomeBreakdown& breakdown;
  const FederalTaxComputation& computation;
  const DateTime& time;
  UsTaxEntityOutput output;

  // Whether each expense is kept, as an entity or as a figure.
  bool keepsExpenses() const { return output != UsTaxEntityOutput::figuresOnly; }
  bool buildsEntities() const { return keepsExpenses() && output != UsTaxEntityOutput::withExpenseFigures; }
  bool buildsDetails() const { return output == UsTaxEntityOutput::withEntities; }
};

}  // namespace kestrova::engine
