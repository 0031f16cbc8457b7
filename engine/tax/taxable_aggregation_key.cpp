#include "engine/tax/taxable_aggregation_key.h"

#include <functional>

#include "engine/base/hash_combine.h"

namespace kestrova::engine {
namespace {

// The metadata text under `key`, or none when absent or of another kind.
std::optional<std::string_view> metadataTextView(const Json& metadata, std::string_view key) {
  const auto found = metadata.find(key);
  if (found == metadata.end() || !found->is_string()) return std::nullopt;
  return found->get_ref<const std::string&>();
}

}  // namespace

std::optional<TaxableAggregationKey> TaxableAggregationKey::forRecord(const TaxableRecord& record) {
  TaxableAggregationKey key{
      .entityType = record.entityType, .taxTreatment = record.taxTreatment, .category = record.category};
  switch (record.entityType) {
    case EntityType::cash:
    case EntityType::interest:
      return key;
    case EntityType::capitalGain:
      key.isRealizedSale = record.id.find("_capital_gain_from_sale") != std::string::npos;
      key.isShortTerm = record.id.ends_with("short_term");
      return key;
    case EntityType::income:
      key.typeName = metadataTextView(record.metadata, "incomeType").value_or("");
      key.socialSecuritySource = metadataTextView(record.metadata, "socialSecuritySourceId");
      key.owner = metadataTextView(record.metadata, "ownerId").value_or("");
      key.netInvestmentIncome = record.metadataFlag("isNetInvestmentIncome");
      return key;
    case EntityType::expense:
      key.typeName = metadataTextView(record.metadata, "expenseType").value_or("");
      return key;
    default:
      return std::nullopt;
  }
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
