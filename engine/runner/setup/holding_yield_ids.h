#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/runner/setup/yield_slot_kinds.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/preview_derived_slot.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// What the id of each yield derived from each holding of a set-up tells of its tax, read once at
// set-up so that a valuation works a yield's treatment out by number: the type of the account the
// yield's own id names (as the account tables hold it, or by its beginning), which comes before
// the holding's account, and whether a gain's id reads as one a sale realised.
class HoldingYieldIds {
 public:
  HoldingYieldIds() = default;
  HoldingYieldIds(const EntityHandles& handles, const AccountTables& tables);

  // None, and no sale, for a number outside the numbering.
  std::optional<InvestmentAccountType> ownAccountType(EntityHandle holding, PreviewDerivedSlot slot) const {
    return holding < byHolding_.size() ? of(holding, slot).ownAccountType : std::nullopt;
  }
  bool isSaleGain(EntityHandle holding, PreviewDerivedSlot slot) const {
    return holding < byHolding_.size() && of(holding, slot).saleGain;
  }

 private:
  struct Yield {
    std::optional<InvestmentAccountType> ownAccountType;
    bool saleGain = false;
  };
  using Yields = std::array<Yield, yieldSlotKinds.size()>;

  const Yield& of(EntityHandle holding, PreviewDerivedSlot slot) const {
    return byHolding_[holding][static_cast<size_t>(slot)];
  }

  std::vector<Yields> byHolding_;
};

}  // namespace kestrova::engine
