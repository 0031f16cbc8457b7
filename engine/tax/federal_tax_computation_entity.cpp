/*
 * Builds the entity that carries a year's federal tax figures and copies it with other dates. The
 * constructor passes the kind and type to the base class, takes over the figures, then fills the
 * inherited id, name, frequency and start date; it does not set endDate.
 */
#include "engine/tax/federal_tax_computation_entity.h"

#include <string>
#include <string_view>
#include <utility>

namespace kestrova::engine {

FederalTaxComputationEntity::FederalTaxComputationEntity(TaxFilingStatus filingStatus, int64_t year,
                                                         const DateTime& eventTime, FederalTaxComputationFields fields_)
    : Entity(EntityKind::federalTaxComputation, EntityType::expense), fields(std::move(fields_)) {
  // A settlement that keeps its entities makes one at each evaluation: each text is allocated once.
  constexpr std::string_view idPrefix = "usa_federal_tax_computation_";
  constexpr std::string_view namePrefix = "Federal Tax Computation ";
  const std::string yearText = std::to_string(year);
  const std::string_view status = configKey(filingStatus);
  // The extra 1 is the underscore between status and year, so the reserved size matches the
  // finished text exactly.
  id.reserve(idPrefix.size() + status.size() + 1 + yearText.size());
  id.append(idPrefix).append(status).append("_").append(yearText);
  name.reserve(namePrefix.size() + yearText.size());
  name.append(namePrefix).append(yearText);
  eventFrequency = Frequency::annual;
  startDate = eventTime;
}

FederalTaxComputationEntity FederalTaxComputationEntity::copyWith(std::optional<DateTime> newStart,
                                                                  std::optional<DateTime> newEnd) const {
  FederalTaxComputationEntity copy = *this;
  // An empty argument keeps the current date, so this method cannot clear one.
  if (newStart) copy.startDate = newStart;
  if (newEnd) copy.endDate = newEnd;
  return copy;
}

}  // namespace kestrova::engine
