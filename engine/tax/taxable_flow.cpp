/*
 * Turns a record or a paid income into a flow, then derives from it the bucket key and any
 * retirement distribution. Texts are carried as views, so the record or income must outlive the
 * flow and its key.
 */
#include "engine/tax/taxable_flow.h"

#include "engine/base/json.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"
#include "engine/tax/taxable_aggregation_key.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

// A missing key or a value that is not a string gives none. The reference from get_ref keeps the
// view on the string inside `metadata`, not on a temporary copy.
std::optional<std::string_view> metadataTextView(const Json& metadata, std::string_view key) {
  const auto found = metadata.find(key);
  if (found == metadata.end() || !found->is_string()) return std::nullopt;
  return found->get_ref<const std::string&>();
}

}  // namespace

TaxableFlow TaxableFlow::of(const TaxableRecord& record) {
  TaxableFlow flow{.amount = record.amount,
                   .entityType = record.entityType,
                   .taxTreatment = record.taxTreatment,
                   .category = record.category};
  switch (record.entityType) {
    // Gains carry their facts in the id, not in the metadata.
    case EntityType::capitalGain: flow.readGainId(record.id); break;
    case EntityType::income:
      flow.typeName = metadataTextView(record.metadata, "incomeType").value_or("");
      flow.socialSecuritySource = metadataTextView(record.metadata, "socialSecuritySourceId");
      flow.owner = metadataTextView(record.metadata, "ownerId").value_or("");
      flow.netInvestmentIncome = record.metadataFlag("isNetInvestmentIncome");
      flow.sourceName = metadataTextView(record.metadata, "sourceName");
      // A missing flag counts as false here, whereas netInvestmentIncome keeps unset apart from
      // false.
      flow.earlyDistribution = record.metadataFlag("earlyDistribution") == true;
      break;
    case EntityType::expense: flow.typeName = metadataTextView(record.metadata, "expenseType").value_or(""); break;
    default: break;
  }
  return flow;
}

TaxableFlow TaxableFlow::ofIncome(const Income& income, double amount) {
  TaxableFlow flow{.amount = amount,
                   .entityType = EntityType::income,
                   .taxTreatment = TaxTreatment::taxable,
                   .category = PlanActionCategory::income,
                   .typeName = jsonName(income.type),
                   .owner = income.ownerId ? std::string_view(*income.ownerId) : std::string_view(),
                   .netInvestmentIncome = income.isNetInvestmentIncome};
  // The income's own id becomes the source, so each such income gets its own bucket.
  if (IncomeMetaRegistry::getMeta(income.type).isSocialSecurityEarnedIncome) flow.socialSecuritySource = income.id;
  if (income.sourceName) flow.sourceName = *income.sourceName;
  return flow;
}

// "x_capital_gain_from_sale_short_term" sets both flags; an id with neither text clears both,
// which means long-term growth.
void TaxableFlow::readGainId(std::string_view id) {
  isRealizedSale = id.find("_capital_gain_from_sale") != std::string_view::npos;
  isShortTerm = id.ends_with("short_term");
}

// Needs a counting custom income whose source name is a retirement one; without a source name the
// result is 0.
double TaxableFlow::incomeDistributionAmount() const {
  if (!counts() || typeName != "customIncome") return 0;
  return sourceName && isRetirementDistributionSource(*sourceName) ? amount : 0;
}

// The fields filled in for each kind must match those bucketCode() passes on, or a flow's code
// would differ from its key's.
std::optional<TaxableAggregationKey> TaxableFlow::key() const {
  TaxableAggregationKey key{.entityType = entityType, .taxTreatment = taxTreatment, .category = category};
  switch (entityType) {
    case EntityType::cash:
    case EntityType::interest: return key;
    case EntityType::capitalGain:
      key.isRealizedSale = isRealizedSale;
      key.isShortTerm = isShortTerm;
      return key;
    case EntityType::income:
      key.typeName = typeName;
      key.socialSecuritySource = socialSecuritySource;
      key.owner = owner;
      key.netInvestmentIncome = netInvestmentIncome;
      return key;
    case EntityType::expense: key.typeName = typeName; return key;
    default: return std::nullopt;
  }
}

}  // namespace kestrova::engine
