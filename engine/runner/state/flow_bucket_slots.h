#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/preview_derived_slot.h"
#include "engine/state/income_type.h"
#include "engine/tax/tax_treatment.h"
#include "engine/tax/taxable_bucket_slot.h"

namespace kestrova::engine {

// The bucket slots of a run's flow sources, one for each bucket they book into: paid expenses
// (loan payments among them) by expense type, whose name is all the texts their bucket keeps; the
// waterfall's distributions, which all have the same texts; its realised gains by tax treatment
// and term; the yields of holdings at checkpoints by kind and tax treatment, their dividends
// paid into cash and the interest of cash credited as it is drawn on, both by tax treatment, whose
// buckets keep no texts; and each income by its handle, since a bucket keeps an income's owner and
// incomes of one type may have different owners.
struct FlowBucketSlots {
  static constexpr size_t kTreatments = taxTreatmentNames.names.size();

  std::array<TaxableBucketSlot, expenseTypeNames.names.size()> expenses{};
  TaxableBucketSlot distributions;
  std::array<TaxableBucketSlot, 2 * kTreatments> realisedGains{};
  std::array<TaxableBucketSlot, previewDerivedSlotNames.names.size() * kTreatments> yields{};
  std::array<TaxableBucketSlot, kTreatments> dividendPayouts{};
  std::array<TaxableBucketSlot, kTreatments> cashInterests{};
  std::vector<TaxableBucketSlot> incomes;

  TaxableBucketSlot& expense(ExpenseType type) { return expenses[static_cast<size_t>(type)]; }
  TaxableBucketSlot& realisedGain(TaxTreatment treatment, bool shortTerm) {
    return realisedGains[2 * static_cast<size_t>(treatment) + (shortTerm ? 1 : 0)];
  }
  TaxableBucketSlot& yield(PreviewDerivedSlot kind, TaxTreatment treatment) {
    return yields[static_cast<size_t>(kind) * kTreatments + static_cast<size_t>(treatment)];
  }
  TaxableBucketSlot& dividendPayout(TaxTreatment treatment) { return dividendPayouts[static_cast<size_t>(treatment)]; }
  TaxableBucketSlot& cashInterest(TaxTreatment treatment) { return cashInterests[static_cast<size_t>(treatment)]; }
  TaxableBucketSlot& income(EntityHandle handle) {
    if (handle >= incomes.size()) incomes.resize(static_cast<size_t>(handle) + 1);
    return incomes[handle];
  }
};

}  // namespace kestrova::engine
