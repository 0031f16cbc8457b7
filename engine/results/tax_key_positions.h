#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/results/compact_period_summaries.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

// The positions in a run's table of tax keys of its tax expense figures' keys, remembered by id
// prefix and filing status. Only an other key holds the id, and with it the year: every category,
// state and locality is read from the prefix and the status (the year's digits match no pattern),
// so a key that is not other is worked out once a run, and an other key is known as one. One per
// run.
class TaxKeyPositions {
 public:
  // The position of the key of `figure`'s id in `summaries`' table, added there when new.
  uint16_t positionOf(CompactPeriodSummaries& summaries, const TaxExpenseFigure& figure);

 private:
  struct Known {
    std::string idPrefix;
    TaxFilingStatus filingStatus = TaxFilingStatus::single;
    // None for an other key.
    std::optional<uint16_t> position;
  };
  std::vector<Known> known_;
};

}  // namespace kestrova::engine
