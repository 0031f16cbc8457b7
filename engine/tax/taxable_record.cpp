/*
 * Turns taxable flows into records and records back into the entities a calculator reads. A record
 * has no typed fields for income type, source name, owner or investment flag: incomeRecordMetadata
 * writes them as JSON, and toEntity reads them back through metadataText and metadataFlag. The key
 * strings on both sides must therefore stay equal, because a renamed key raises no error and just
 * reads as missing.
 */
#include "engine/tax/taxable_record.h"

#include <utility>

#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"
#include "engine/tax/taxable_aggregation_key.h"
#include "engine/tax/taxable_flow.h"

namespace kestrova::engine {
namespace {

ExpenseType expenseTypeOf(const TaxableRecord& record) {
  const std::optional<std::string> name = record.metadataText("expenseType");
  return name ? parseExpenseType(*name).value_or(ExpenseType::customExpense) : ExpenseType::customExpense;
}

}  // namespace

// Copies only the flow's amount, kind, treatment, category and the given time. The flow's type
// name, source and owner are not carried over, so with empty metadata an income record reads back
// as customIncome without source or owner.
TaxableRecord TaxableRecord::of(const TaxableFlow& flow, TaxableRecordTexts texts, const DateTime& time) {
  return {.id = std::move(texts.id),
          .name = std::move(texts.name),
          .amount = flow.amount,
          .entityType = flow.entityType,
          .generatedFromId = std::move(texts.generatedFromId),
          .taxTreatment = flow.taxTreatment,
          .category = flow.category,
          .time = time,
          .metadata = std::move(texts.metadata)};
}

std::optional<std::string> TaxableRecord::metadataText(std::string_view key) const {
  const auto found = metadata.find(key);
  // The kind is checked first because get throws on a mismatch. A number 5 under the key gives
  // none, not "5".
  if (found == metadata.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<bool> TaxableRecord::metadataFlag(std::string_view key) const {
  const auto found = metadata.find(key);
  // Neither the text "true" nor the number 1 is taken as a flag.
  if (found == metadata.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

EntityPtr TaxableRecord::toEntity() const {
  switch (entityType) {
    case EntityType::cash:
    case EntityType::dividend:
    case EntityType::interest:
    case EntityType::capitalGain:
      // These kinds need no metadata, so the record's own fields are enough.
      return std::make_shared<const BasicEntity>(entityType, id, name, amount, Frequency::oneTime);
    case EntityType::income:
      // The amount fills both value and annualAmount: a record of 1,200 becomes a single payment
      // of 1,200 that is also the year's total. Missing metadata leaves owner, source and flag
      // unset instead of giving them a default.
      return std::make_shared<const Income>(IncomeParams{
          .flow = {.id = id,
                   .name = name,
                   .value = amount,
                   .annualAmount = amount,
                   .frequency = Frequency::oneTime,
                   .ownerId = metadataText("ownerId")},
          .type = incomeType(),
          .sourceName = metadataText("sourceName"),
          .isNetInvestmentIncome = metadataFlag("isNetInvestmentIncome"),
      });
    case EntityType::expense:
      return std::make_shared<const Expense>(ExpenseParams{
          .flow = {.id = id, .name = name, .value = amount, .annualAmount = amount, .frequency = Frequency::oneTime},
          .type = expenseTypeOf(*this)});
    default: return nullptr;
  }
}

Json incomeRecordMetadata(const Income& income) {
  // Built for every paid income, so its fields go straight into one allocation: the keys are
  // distinct, and a growing object would copy its constant keys on every reallocation.
  Json details = Json::object();
  Json::object_t& fields = details.get_ref<Json::object_t&>();
  // Five is the most fields added below; raise it along with any new field to keep the single
  // allocation.
  fields.reserve(5);
  fields.emplace_back("incomeType", jsonName(income.type));
  if (income.sourceName) fields.emplace_back("sourceName", *income.sourceName);
  if (income.ownerId) fields.emplace_back("ownerId", *income.ownerId);
  if (IncomeMetaRegistry::getMeta(income.type).isSocialSecurityEarnedIncome) {
    fields.emplace_back("socialSecuritySourceId", income.id);
  }
  // Written whenever the flag is set, even to false, so that an explicit false stays distinct from
  // an unset flag.
  if (income.isNetInvestmentIncome) fields.emplace_back("isNetInvestmentIncome", *income.isNetInvestmentIncome);
  return details;
}

IncomeType TaxableRecord::incomeType() const {
  const std::optional<std::string> name = metadataText("incomeType");
  return name ? parseIncomeType(*name).value_or(IncomeType::customIncome) : IncomeType::customIncome;
}

// The match is exact and case-sensitive, so "RothConversion" is not recognised.
bool isRetirementDistributionSource(std::string_view sourceName) {
  return sourceName == "taxDeferredWithdrawal" || sourceName == "requiredMinimumDistribution" ||
         sourceName == "rothConversion" || sourceName == "taxFunding" ||
         sourceName == "inheritedTaxDeferredDistribution";
}

// Converts to a flow first so that records and flows share one rule. The temporary flow lasts
// until the call returns a plain number, so nothing refers to it afterwards.
double TaxableRecord::retirementDistributionAmount() const {
  return TaxableFlow::of(*this).retirementDistributionAmount();
}

}  // namespace kestrova::engine
