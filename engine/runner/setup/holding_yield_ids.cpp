/*
 * Builds, for each holding and each yield slot, the id its yield would carry, and reads from that
 * id alone the account type it names and whether it is a realised sale's gain. The results lie in
 * a table by holding number and slot, so later lookups need no strings.
 */
#include "engine/runner/setup/holding_yield_ids.h"

#include "engine/runner/state/derived_entity_labels.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

HoldingYieldIds::HoldingYieldIds(const EntityHandles& handles, const AccountTables& tables) {
  EntityAccountResolver resolver =
      EntityAccountResolver::overSetUpTables(tables.accountIdByEntityId, tables.accountTypeById);
  byHolding_.resize(handles.size());
  for (EntityHandle holding = 0; holding < handles.size(); ++holding) {
    const DerivedEntityLabels labels{.sourceId = handles.id(holding), .sourceName = {}};
    for (size_t slot = 0; slot < yieldSlotKinds.size(); ++slot) {
      // The position in yieldSlotKinds must equal the PreviewDerivedSlot value, because of()
      // indexes the row by that value.
      const DerivedEntityKind& kind = yieldSlotKinds[slot];
      const BasicEntity yield(kind.type, labels.id(kind.suffix), {}, 0, kind.frequency, nullptr);
      // The yield's id alone: its holding's account is the run's to find.
      byHolding_[holding][slot] = {
          .ownAccountType = resolver.resolveAccountType(yield, 1),
          .saleGain = kind.type == EntityType::capitalGain && EntityAccountResolver::isRealizedSaleEntityId(yield.id)};
    }
  }
}

}  // namespace kestrova::engine
