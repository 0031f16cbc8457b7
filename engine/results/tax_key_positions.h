#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/results/compact_period_summaries.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/us/us_tax_expense_figure.h"

namespace kestrova::engine {

// The positions in a run's table of tax keys of its tax expense figures' keys, remembered by id
// prefix and filing status. Only an other key holds the id, and with it the year: every other
// category, state and locality is read from the prefix and the status, so a key that is not other
// is worked out once a run. One per run.
class TaxKeyPositions {
 public:
  // The position of the key of `figure`'s id in `summaries`' table, added there when new.
  uint16_t positionOf(CompactPeriodSummaries& summaries, const UsTaxExpenseFigure& figure);

 private:
  struct Known {
    std::string idPrefix;
    TaxFilingStatus filingStatus = TaxFilingStatus::single;
    uint16_t position = 0;
  };
  std::vector<Known> known_;
};

}  // namespace kestrova::engine
