/*
 * Flattens a year's sums into one list of records, loose ones first, each in its span's order.
 */
#include "engine/tax/tax_year_records.h"

namespace kestrova::engine {

std::vector<TaxableRecord> TaxYearRecords::records() const {
  std::vector<TaxableRecord> all;
  // Room for both spans avoids reallocation while filling.
  all.reserve(looseSums.size() + bucketSums.size());
  for (const TaxableSum& sum : looseSums) all.push_back(sum.record());
  for (const TaxableSum& sum : bucketSums) all.push_back(sum.record());
  return all;
}

}  // namespace kestrova::engine
