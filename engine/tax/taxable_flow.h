#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state/entity_type.h"
#include "engine/tax/plan_action_category.h"
#include "engine/tax/tax_treatment.h"
#include "engine/tax/taxable_aggregation_key.h"

namespace kestrova::engine {

class Income;
struct TaxableRecord;

// What a tax year folds of one flow before it knows whether it keeps the flow's record: the
// amount, the kinds and the facts its bucket and totals read. Its texts are views that must
// outlive the flow.
struct TaxableFlow {
  double amount = 0;
  EntityType entityType = EntityType::income;
  TaxTreatment taxTreatment = TaxTreatment::unknown;
  PlanActionCategory category = PlanActionCategory::income;
  // The "incomeType" or "expenseType" name; empty for other kinds or when missing.
  std::string_view typeName;
  std::optional<std::string_view> socialSecuritySource;
  std::string_view owner;
  std::optional<bool> netInvestmentIncome;
  std::optional<std::string_view> sourceName;
  bool earlyDistribution = false;
  // For a capital gain: realised by a sale, and held for a short term.
  bool isRealizedSale = false;
  bool isShortTerm = false;

  // The flow of a record made with its texts; its views look into `record`.
  static TaxableFlow of(const TaxableRecord& record);
  // A paid occurrence of `income`, with the facts its record's metadata would hold.
  static TaxableFlow ofIncome(const Income& income, double amount);
  // A flow derived from an entity with no metadata; `id` tells a sale's gain from growth. Inline:
  // checkpoints make one for every yield they book.
  static TaxableFlow ofDerived(EntityType type, double amount, TaxTreatment treatment, PlanActionCategory category,
                               std::string_view id) {
    TaxableFlow flow{.amount = amount, .entityType = type, .taxTreatment = treatment, .category = category};
    if (type == EntityType::capitalGain) flow.readGainId(id);
    return flow;
  }
  // Sale gains are told from growth by their ids, "<holding>_capital_gain_from_sale_short_term".
  void readGainId(std::string_view id);

  // taxDeferred and taxFree flows count for nothing.
  bool counts() const { return taxTreatment != TaxTreatment::taxDeferred && taxTreatment != TaxTreatment::taxFree; }
  // A counting, finite income, dividend, interest or gain. Inline: every flow of a run that
  // tracks its taxable basis asks.
  bool countsTowardTaxableBasis() const {
    switch (entityType) {
      case EntityType::dividend:
      case EntityType::interest:
      case EntityType::capitalGain:
      case EntityType::income: return counts() && std::isfinite(amount);
      default: return false;
    }
  }
  // The amount of a counting custom income that stands for a distribution out of a tax-deferred
  // account; 0 for any other flow. Every flow a tax year sums asks, so other kinds answer inline.
  double retirementDistributionAmount() const {
    return entityType == EntityType::income ? incomeDistributionAmount() : 0;
  }
  // retirementDistributionAmount of a flow of an income.
  double incomeDistributionAmount() const;
  // The bucket of the flow; none for kinds that are kept one record each.
  std::optional<TaxableAggregationKey> key() const;
  // The kinds code of the flow's bucket, as its key would give it, worked out without making
  // the key; kNoBucket for kinds kept one record each.
  static constexpr uint32_t kNoBucket = UINT32_MAX;
  uint32_t bucketCode() const {
    const auto code = [this](std::optional<bool> netInvestmentIncome, bool realizedSale, bool shortTerm,
                             bool hasSocialSecuritySource) {
      return TaxableAggregationKey::kindsCodeOf(entityType, taxTreatment, category, netInvestmentIncome, realizedSale,
                                                shortTerm, hasSocialSecuritySource);
    };
    switch (entityType) {
      case EntityType::cash:
      case EntityType::interest:
      case EntityType::expense: return code(std::nullopt, false, false, false);
      case EntityType::capitalGain: return code(std::nullopt, isRealizedSale, isShortTerm, false);
      case EntityType::income: return code(netInvestmentIncome, false, false, socialSecuritySource.has_value());
      default: return kNoBucket;
    }
  }
};

}  // namespace kestrova::engine
