#include "engine/tax/taxable_aggregation_key.h"

#include <string_view>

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
  // A year has a few dozen buckets at most, so the texts are told apart by their lengths and last
  // letters, which is cheaper than hashing every character; equality compares them in full.
  const auto text = [](std::string_view value) -> size_t {
    return value.empty() ? 0 : value.size() << 8 | static_cast<unsigned char>(value.back());
  };
  const size_t netInvestmentIncome = key.netInvestmentIncome ? 1 + static_cast<size_t>(*key.netInvestmentIncome) : 0;
  const size_t kinds = static_cast<size_t>(key.entityType) | static_cast<size_t>(key.taxTreatment) << 8 |
                       static_cast<size_t>(key.category) << 16 | netInvestmentIncome << 24 |
                       static_cast<size_t>(key.isRealizedSale) << 26 | static_cast<size_t>(key.isShortTerm) << 27 |
                       static_cast<size_t>(key.socialSecuritySource.has_value()) << 28;
  size_t seed = hashCombine(kinds, text(key.typeName));
  seed = hashCombine(seed, key.socialSecuritySource ? text(*key.socialSecuritySource) : 0);
  return hashCombine(seed, text(key.owner));
}

}  // namespace kestrova::engine
