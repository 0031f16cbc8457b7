/*
 * Finds the position of a figure's tax key, looking through what earlier calls remembered before
 * working the key out. The remembered positions belong to one table, so each call must pass the
 * same summaries.
 */
#include "engine/results/tax_key_positions.h"

#include "engine/results/projection_period_summary_builder.h"

namespace kestrova::engine {

uint16_t TaxKeyPositions::positionOf(CompactPeriodSummaries& summaries, const TaxExpenseFigure& figure) {
  for (const Known& known : known_) {
    if (known.filingStatus != figure.filingStatus || known.idPrefix != figure.idPrefix) continue;
    if (known.position) return *known.position;
    // The id differs from year to year, so it is looked up afresh.
    return summaries.taxKeyPosition({.category = ProjectionTaxCategory::other, .id = figure.id()});
  }
  const ProjectionTaxKey key = ProjectionPeriodSummaryBuilder::taxKeyOf(figure);
  const uint16_t position = summaries.taxKeyPosition(key);
  known_.push_back({.idPrefix = std::string(figure.idPrefix),
                    .filingStatus = figure.filingStatus,
                    .position = key.category != ProjectionTaxCategory::other ? std::optional(position) : std::nullopt});
  return position;
}

}  // namespace kestrova::engine
