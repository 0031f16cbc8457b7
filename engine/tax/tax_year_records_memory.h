#pragma once

#include <memory>
#include <optional>

#include "engine/tax/tax_context.h"

namespace kestrova::engine {

// What the year's calculator works out of the year's records once and reads at every later
// trial; the year keeps it between previews and forgets it when another record arrives.
struct TaxYearRecordsMemory {
  // The records' taxable income, for a calculator that taxes a share of it.
  std::optional<double> taxableIncome;
  // A calculator's own digest of the records, opaque to the year, and the dividend id sets it
  // was made under. The sets stay when the digest goes, so that they are copied only when they
  // change.
  std::shared_ptr<const void> digest;
  EntityIdSet nonQualifiedDividendIds;
  EntityIdSet section199aDividendIds;

  void forgetRecords() {
    taxableIncome.reset();
    digest.reset();
  }
};

}  // namespace kestrova::engine
