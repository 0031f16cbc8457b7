#pragma once

#include <string>

#include "engine/base/date_time.h"
#include "engine/tax/tax_settlement_input.h"
#include "engine/tax/tax_settlement_quote.h"
#include "engine/tax/tax_year_records.h"
#include "engine/tax/tax_year_records_memory.h"

namespace kestrova::engine {

// A retirement contribution a trial's cash policy pass made: traditional 401(k) money for a
// member, which the trial's tax deducts.
struct TaxSettlementContribution {
  const std::string* userId = nullptr;
  double amount = 0;

  bool isMade() const { return userId != nullptr && amount > 0; }
};

// One trial of a year's settlement, as the year hands it to its calculator: the year's records,
// what the settlement adds to them, and what the trial keeps.
struct TaxSettlementRequest {
  const TaxYearRecords& records;
  TaxYearRecordsMemory& memory;
  const TaxSettlementInput& input;
  TaxSettlementContribution contribution;
  TaxSettlementOutput output = TaxSettlementOutput::figuresOnly;
  // The year's tax event.
  const DateTime& time;
};

}  // namespace kestrova::engine
