#include "engine/results/period_holding_yield.h"

#include <utility>

#include "engine/results/holding_source_type.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {
namespace {

// Whether "<holding id>_<idEnding>" marks a sale's gain. Apart from the sales' endings, which begin
// with the marker's words, no ending in use holds the marker or begins with what follows one of
// its "_" ("gain_from_sale", "from_sale", "sale"), so none completes a marker begun in the id.
bool marksSaleGain(std::string_view idEnding, const Entity& holding) {
  constexpr std::string_view saleGainWords = "capital_gain_from_sale";
  return idEnding.starts_with(saleGainWords) || EntityAccountResolver::isRealizedSaleEntityId(holding.id);
}

}  // namespace

PeriodYieldSource PeriodYieldSource::of(EntityType type, std::string_view idEnding, EntityPtr holding,
                                        uint32_t holdingKey) {
  // The holding is the parent of the entity the source stands for, and nearly always the source itself.
  const EntityType holdingType = holding->entityType();
  const std::optional<EntityType> sourceType =
      isHoldingSourceType(holdingType) ? std::optional(holdingType) : holdingSourceTypeFrom(holding.get());
  const bool saleGain = type == EntityType::capitalGain && marksSaleGain(idEnding, *holding);
  return {.type = type,
          .idEnding = idEnding,
          .holding = std::move(holding),
          .holdingKey = holdingKey,
          .sourceType = sourceType,
          .saleGain = saleGain};
}

}  // namespace kestrova::engine
