#include "engine/tax/us/us_household_tax_item.h"

#include "engine/base/errors.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

TaxableRecord incomeRecord(const std::string& id, const HouseholdTaxItem& item, IncomeType type,
                           std::optional<std::string> sourceName, const DateTime& time) {
  const Income income(IncomeParams{
      .flow = {.id = id, .name = id, .value = item.amount, .annualAmount = item.amount, .ownerId = item.ownerId},
      .type = type,
      .sourceName = std::move(sourceName),
  });
  return {.id = id,
          .name = id,
          .amount = item.amount,
          .entityType = EntityType::income,
          .taxTreatment = TaxTreatment::taxable,
          .category = PlanActionCategory::income,
          .time = time,
          .metadata = incomeRecordMetadata(income)};
}

TaxableRecord holdingFlowRecord(std::string id, const HouseholdTaxItem& item, EntityType type,
                                PlanActionCategory category, const DateTime& time) {
  return {.id = id,
          .name = std::move(id),
          .amount = item.amount,
          .entityType = type,
          .taxTreatment = TaxTreatment::taxable,
          .category = category,
          .time = time};
}

}  // namespace

bool householdTaxItemHasOwner(HouseholdTaxItemKind kind) {
  using K = HouseholdTaxItemKind;
  return kind == K::wages || kind == K::pension || kind == K::socialSecurity;
}

std::string HouseholdTaxItem::recordId(size_t index) const {
  const std::string id = "item_" + std::to_string(index) + "_" + std::string(jsonName(kind));
  // Realised gains are told apart by their id, as the runner names them.
  switch (kind) {
    case HouseholdTaxItemKind::shortTermCapitalGain: return id + "_capital_gain_from_sale_short_term";
    case HouseholdTaxItemKind::longTermCapitalGain: return id + "_capital_gain_from_sale_long_term";
    default: return id;
  }
}

TaxableRecord HouseholdTaxItem::taxableRecord(size_t index, const DateTime& time) const {
  const std::string id = recordId(index);
  switch (kind) {
    case HouseholdTaxItemKind::wages: return incomeRecord(id, *this, IncomeType::salary, std::nullopt, time);
    case HouseholdTaxItemKind::pension: return incomeRecord(id, *this, IncomeType::pension, std::nullopt, time);
    case HouseholdTaxItemKind::iraDistribution:
      // The source name the withdrawal waterfall gives a draw from a tax-deferred account.
      return incomeRecord(id, *this, IncomeType::customIncome, "taxDeferredWithdrawal", time);
    case HouseholdTaxItemKind::customIncome:
      return incomeRecord(id, *this, IncomeType::customIncome, std::nullopt, time);
    case HouseholdTaxItemKind::socialSecurity:
      return incomeRecord(id, *this, IncomeType::socialSecurity, std::nullopt, time);
    case HouseholdTaxItemKind::interest:
      return holdingFlowRecord(id, *this, EntityType::interest, PlanActionCategory::interestAccrual, time);
    case HouseholdTaxItemKind::qualifiedDividends:
    case HouseholdTaxItemKind::nonQualifiedDividends:
      return holdingFlowRecord(id, *this, EntityType::dividend, PlanActionCategory::dividendPayout, time);
    case HouseholdTaxItemKind::shortTermCapitalGain:
    case HouseholdTaxItemKind::longTermCapitalGain:
      return holdingFlowRecord(id, *this, EntityType::capitalGain, PlanActionCategory::stockGrowth, time);
  }
  throw ArgumentError("Unknown household tax item kind", "kind");
}

}  // namespace kestrova::engine
