/*
 * Names a bucket's merged record and decides when two keys mean the same bucket. The id is built
 * from the key's kinds and texts, while equality compares every field, including the category,
 * which the id leaves out.
 */
#include "engine/tax/taxable_aggregation_key.h"

#include <string_view>

#include "engine/tax/taxable_flow.h"

namespace kestrova::engine {

std::string TaxableAggregationKey::recordId() const {
  const std::string treatment(jsonName(taxTreatment));
  switch (entityType) {
    case EntityType::cash: return "agg_cash_" + treatment;
    case EntityType::interest: return "agg_interest_" + treatment;
    case EntityType::capitalGain:
      // TaxableFlow::readGainId can read these ids back: "agg_capital_gain_from_sale_short_term"
      // contains "_capital_gain_from_sale" and ends in "short_term".
      return std::string(isRealizedSale ? "agg_capital_gain_from_sale_" : "agg_capital_gain_unrealized_") +
             (isShortTerm ? "short_term" : "long_term");
    case EntityType::income: {
      std::string id = "agg_income_" + treatment + "_";
      id += typeName;
      if (socialSecuritySource) (id += "_") += *socialSecuritySource;
      if (!owner.empty()) (id += "_") += owner;
      // Three states stay apart: unset adds nothing, true adds "_nii1", false "_nii0".
      if (netInvestmentIncome) id += std::string("_nii") + (*netInvestmentIncome ? "1" : "0");
      return id;
    }
    // TaxableFlow::key() makes no key for other kinds, so this serves expenses.
    default: return "agg_expense_" + treatment + "_" + std::string(typeName);
  }
}

bool TaxableAggregationKey::operator==(const TaxableAggregationKey& other) const {
  return entityType == other.entityType && taxTreatment == other.taxTreatment && category == other.category &&
         typeName == other.typeName && socialSecuritySource == other.socialSecuritySource && owner == other.owner &&
         netInvestmentIncome == other.netInvestmentIncome && isRealizedSale == other.isRealizedSale &&
         isShortTerm == other.isShortTerm;
}

}  // namespace kestrova::engine
