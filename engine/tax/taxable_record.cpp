#include "engine/tax/taxable_record.h"

#include "engine/tax/taxable_aggregation_key.h"

namespace kestrova::engine {

TaxableRecord TaxableRecord::forBucket(const TaxableRecord& first, const TaxableAggregationKey& key) {
  TaxableRecord record = first;
  record.id = key.recordId();
  record.name = key.name;
  return record;
}

std::optional<std::string> TaxableRecord::metadataText(std::string_view key) const {
  const auto found = metadata.find(key);
  if (found == metadata.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<bool> TaxableRecord::metadataFlag(std::string_view key) const {
  const auto found = metadata.find(key);
  if (found == metadata.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

}  // namespace kestrova::engine
