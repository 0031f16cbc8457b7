#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state/entity_type.h"
#include "engine/tax/plan_action_category.h"
#include "engine/tax/tax_treatment.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

// The bucket a tax year merges like records into, so that a year keeps a few records however
// many events it had. Its texts are views into the flow it was made from, so finding a flow's
// bucket copies nothing.
struct TaxableAggregationKey {
  EntityType entityType = EntityType::cash;
  TaxTreatment taxTreatment = TaxTreatment::unknown;
  PlanActionCategory category = PlanActionCategory::income;
  // The income or expense type name; empty for other kinds.
  std::string_view typeName;
  std::optional<std::string_view> socialSecuritySource;
  std::string_view owner;
  std::optional<bool> netInvestmentIncome;
  bool isRealizedSale = false;
  bool isShortTerm = false;

  // "agg_income_taxable_salary_<source>_<owner>", "agg_capital_gain_from_sale_short_term", ...
  std::string recordId() const;

  // The key's kinds and flags in one number. Keys of different codes differ, so a search
  // compares texts only among keys of the same code.
  uint32_t kindsCode() const {
    return kindsCodeOf(entityType, taxTreatment, category, netInvestmentIncome, isRealizedSale, isShortTerm,
                       socialSecuritySource.has_value());
  }
  // The kinds code of a key of these kinds and flags.
  static constexpr uint32_t kindsCodeOf(EntityType entityType, TaxTreatment taxTreatment, PlanActionCategory category,
                                        std::optional<bool> netInvestmentIncome, bool isRealizedSale, bool isShortTerm,
                                        bool hasSocialSecuritySource) {
    const uint32_t netInvestmentIncomeCode = netInvestmentIncome ? 1 + static_cast<uint32_t>(*netInvestmentIncome) : 0;
    return static_cast<uint32_t>(entityType) | static_cast<uint32_t>(taxTreatment) << 8 |
           static_cast<uint32_t>(category) << 16 | netInvestmentIncomeCode << 24 |
           static_cast<uint32_t>(isRealizedSale) << 26 | static_cast<uint32_t>(isShortTerm) << 27 |
           static_cast<uint32_t>(hasSocialSecuritySource) << 28;
  }

  bool operator==(const TaxableAggregationKey& other) const;
};

}  // namespace kestrova::engine
