#include "engine/tax/federal_tax_computation_entity.h"

#include <utility>

#include <fmt/format.h>

namespace kestrova::engine {

FederalTaxComputationEntity::FederalTaxComputationEntity(TaxFilingStatus filingStatus, int64_t year,
                                                         const DateTime& eventTime, FederalTaxComputationFields fields_)
    : Entity(EntityKind::federalTaxComputation), fields(std::move(fields_)) {
  id = fmt::format("usa_federal_tax_computation_{}_{}", configKey(filingStatus), year);
  name = fmt::format("Federal Tax Computation {}", year);
  eventFrequency = Frequency::annual;
  startDate = eventTime;
}

FederalTaxComputationEntity FederalTaxComputationEntity::copyWith(std::optional<DateTime> newStart,
                                                                  std::optional<DateTime> newEnd) const {
  FederalTaxComputationEntity copy = *this;
  if (newStart) copy.startDate = newStart;
  if (newEnd) copy.endDate = newEnd;
  return copy;
}

}  // namespace kestrova::engine
