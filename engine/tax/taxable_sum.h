#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/date_time.h"
#include "engine/state/entity_type.h"
#include "engine/tax/plan_action_category.h"
#include "engine/tax/tax_treatment.h"
#include "engine/tax/taxable_aggregation_key.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

// What a tax year keeps of one flow kept on its own, or of the flows of one bucket summed as they
// come: the amount and the typed facts its taxes read, owned, so that no flow's views need to
// outlive it. Its record's texts are kept only when asked for.
struct TaxableSum {
  double amount = 0;
  EntityType entityType = EntityType::income;
  TaxTreatment taxTreatment = TaxTreatment::unknown;
  PlanActionCategory category = PlanActionCategory::income;
  std::string typeName;
  std::optional<std::string> socialSecuritySource;
  std::string owner;
  std::optional<bool> netInvestmentIncome;
  bool isRealizedSale = false;
  bool isShortTerm = false;
  // The time of the latest flow summed.
  DateTime time;
  // The key's kinds code; 0 for a flow kept on its own.
  uint32_t kindsCode = 0;
  bool isBucket = false;
  std::optional<TaxableRecordTexts> texts;

  // The sum opened by `flow` at `at`; a bucket's when `key`, the flow's key, is given.
  TaxableSum(const TaxableFlow& flow, const TaxableAggregationKey* key, const DateTime& at,
             std::optional<TaxableRecordTexts> recordTexts);

  // Sums a flow of `amount` at `at`.
  void add(double flowAmount, const DateTime& at) {
    amount += flowAmount;
    time = at;
  }
  // The facts as a flow, its views looking into this sum; the distribution facts are the
  // first flow's and are not kept.
  TaxableFlow flow() const;
  // Whether `flow` belongs to this bucket, given that its bucket code is this bucket's: equal
  // codes mean equal kinds and flags, the presence of a Social Security source included, which
  // leaves the texts the bucket's kind keeps.
  bool holdsTextsOf(const TaxableFlow& flow) const {
    switch (entityType) {
      case EntityType::income:
        return typeName == flow.typeName && owner == flow.owner &&
               (!socialSecuritySource || *socialSecuritySource == *flow.socialSecuritySource);
      case EntityType::expense: return typeName == flow.typeName;
      default: return true;
    }
  }
  // The id a calculator knows the sum by: a bucket's record id, else its record's id. Throws
  // StateError for a flow kept on its own without its texts.
  std::string id() const;
  // The record with its texts; a record without texts when they were not kept.
  TaxableRecord record() const;
};

}  // namespace kestrova::engine
