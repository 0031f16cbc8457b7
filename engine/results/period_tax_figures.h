#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/tax/federal_tax_computation_entity.h"

namespace kestrova::engine {

// A period's tax expense kept as the figure a summary reads, by a run that makes no entity for it:
// `keyPosition` is its key's place in the run's table of tax keys, `before` its place among the
// period's tax entities (just before the one at that index).
struct PeriodTaxFigure {
  size_t before = 0;
  uint16_t keyPosition = 0;
  double value = 0;
};

// The fields of a federal computation kept in place of its entity, placed as a tax figure is.
struct PeriodFederalComputation {
  size_t before = 0;
  std::shared_ptr<const FederalTaxComputationFields> fields;
};

}  // namespace kestrova::engine
