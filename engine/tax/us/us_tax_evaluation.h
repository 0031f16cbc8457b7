#pragma once

#include "engine/base/date_time.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_year.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// Whether an evaluation builds the tax entities or only adds up the figures, as a settlement's
// trials do; and whether the entities carry their details as notes, which only a result that
// shows the entities themselves keeps.
enum class UsTaxEntityOutput { figuresOnly, withBareEntities, withEntities };

// One evaluation as the steps after the federal computation read it: the context and its tax
// year, the income with its federal figures, and the tax event the expenses start at.
struct UsTaxEvaluation {
  const TaxContext& context;
  const UsTaxYear& taxYear;
  const UsaIncomeBreakdown& breakdown;
  const FederalTaxComputation& computation;
  const DateTime& time;
  UsTaxEntityOutput output;

  bool buildsEntities() const { return output != UsTaxEntityOutput::figuresOnly; }
  bool buildsDetails() const { return output == UsTaxEntityOutput::withEntities; }
};

}  // namespace kestrova::engine
