#include "engine/tax/taxable_aggregation_key.h"

#include <functional>

#include "engine/base/hash_combine.h"
#include "engine/tax/taxable_flow.h"

namespace kestrova::engine {

std::optional<TaxableAggregationKey> TaxableAggregationKey::forRecord(const TaxableRecord& record) {
  return TaxableFlow::of(record).key();
}

std::string TaxableAggregationKey::recordId() const {
  const std::string treatment(jsonName(taxTreatment));
  switch (entityType) {
    case EntityType::cash:
      return "agg_cash_" + treatment;
    case EntityType::interest:
      return "agg_interest_" + treatment;
    case EntityType::capitalGain:
      return std::string(isRealizedSale ? "agg_capital_gain_from_sale_" : "agg_capital_gain_unrealized_") +
             (isShortTerm ? "short_term" : "long_term");
    case EntityType::income: {
      std::string id = "agg_income_" + treatment + "_";
      id += typeName;
      if (socialSecuritySource) (id += "_") += *socialSecuritySource;
      if (!owner.empty()) (id += "_") += owner;
      if (netInvestmentIncome) id += std::string("_nii") + (*netInvestmentIncome ? "1" : "0");
      return id;
    }
    default:
      return "agg_expense_" + treatment + "_" + std::string(typeName);
  }
}

bool TaxableAggregationKey::operator==(const TaxableAggregationKey& other) const {
  return entityType == other.entityType && taxTreatment == other.taxTreatment && category == other.category &&
         typeName == other.typeName && socialSecuritySource == other.socialSecuritySource && owner == other.owner &&
         netInvestmentIncome == other.netInvestmentIncome && isRealizedSale == other.isRealizedSale &&
         isShortTerm == other.isShortTerm;
}

size_t TaxableAggregationKeyHash::operator()(const TaxableAggregationKey& key) const {
  size_t seed = 0;
  const auto combine = [&seed](size_t value) { seed = hashCombine(seed, value); };
  combine(static_cast<size_t>(key.entityType));
  combine(static_cast<size_t>(key.taxTreatment));
  combine(static_cast<size_t>(key.category));
  combine(std::hash<std::string_view>{}(key.typeName));
  combine(key.socialSecuritySource ? std::hash<std::string_view>{}(*key.socialSecuritySource) : 1);
  combine(std::hash<std::string_view>{}(key.owner));
  combine(key.netInvestmentIncome ? 2 + static_cast<size_t>(*key.netInvestmentIncome) : 0);
  combine(static_cast<size_t>(key.isRealizedSale));
  combine(static_cast<size_t>(key.isShortTerm));
  return seed;
}

}  // namespace kestrova::engine
