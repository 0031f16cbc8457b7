#include "engine/tax/simple_flat_tax_calculator.h"

#include <span>
#include <string>

#include "engine/base/numbers.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"

namespace kestrova::engine {
namespace {

// Realised gains are booked under ids that say so; growth still held is not taxed.
bool isRealisedGainId(const std::string& id) {
  return id.find("_capital_gain_from_sale") != std::string::npos;
}

// Dividends, interest, realised gains and taxable incomes count; unrealised gains do not.
bool countsAsTaxableIncome(const Entity& entity) {
  if (const auto* income = dynCast<Income>(&entity)) {
    return IncomeMetaRegistry::getMeta(income->type).isTaxable;
  }
  if (!isa<BasicEntity>(entity)) return false;
  switch (entity.entityType()) {
    case EntityType::dividend:
    case EntityType::interest: return true;
    case EntityType::capitalGain: return isRealisedGainId(entity.id);
    default: return false;
  }
}

// The rate never changes: formatting it once keeps exact decimal formatting off every year's tax.
const std::string& ratePercentText() {
  static const std::string text = fixedText(SimpleFlatTaxCalculator::rate * 100, 0);
  return text;
}

}  // namespace

const std::shared_ptr<const SimpleFlatTaxCalculator>& SimpleFlatTaxCalculator::shared() {
  static const auto instance = std::make_shared<const SimpleFlatTaxCalculator>();
  return instance;
}

std::vector<EntityPtr> SimpleFlatTaxCalculator::calculate(const DateTime& time,
                                                          const std::vector<EntityPtr>& entities) const {
  double taxableIncome = 0;
  for (const EntityPtr& entity : entities) {
    if (engine::countsAsTaxableIncome(*entity)) taxableIncome += entity->value;
  }
  return taxOn(time, taxableIncome);
}

bool SimpleFlatTaxCalculator::countsAsTaxableIncome(const TaxableFlow& flow) {
  // The kinds toEntity() makes: incomes by their type, the others as basic entities; expenses and
  // cash never count. A gain's record id names it realised exactly when the flow is a sale's.
  switch (flow.entityType) {
    case EntityType::income:
      return IncomeMetaRegistry::getMeta(parseIncomeType(flow.typeName).value_or(IncomeType::customIncome)).isTaxable;
    case EntityType::dividend:
    case EntityType::interest: return true;
    case EntityType::capitalGain: return flow.isRealizedSale;
    default: return false;
  }
}

std::vector<EntityPtr> SimpleFlatTaxCalculator::taxOn(const DateTime& time, double taxableIncome) {
  if (taxableIncome <= 0) return {};
  return {taxExpense(time, taxableIncome * rate)};
}

TaxSettlementQuote SimpleFlatTaxCalculator::quoteSettlement(const TaxSettlementRequest& request) const {
  if (!request.memory.taxableIncome) {
    double income = 0;
    const auto addAll = [&income](std::span<const TaxableSum> sums) {
      for (const TaxableSum& sum : sums) {
        const TaxableFlow flow = sum.flow();
        if (flow.counts() && countsAsTaxableIncome(flow)) income += sum.amount;
      }
    };
    addAll(request.records.looseSums);
    addAll(request.records.bucketSums);
    request.memory.taxableIncome = income;
  }
  // The extra income and the draw are taxable custom incomes, the gains realised ones, as their
  // records would be; added one by one, as the records would be.
  const TaxSettlementInput& input = request.input;
  const bool customIncomeCounts = IncomeMetaRegistry::getMeta(IncomeType::customIncome).isTaxable;
  double income = *request.memory.taxableIncome;
  if (input.additionalOrdinaryIncome > 0 && customIncomeCounts) income += input.additionalOrdinaryIncome;
  if (input.fundingDrawIsTaxed() && customIncomeCounts) income += input.fundingOrdinaryIncome;
  if (TaxSettlementInput::gainIsTaxed(input.shortTermGain)) income += input.shortTermGain;
  if (TaxSettlementInput::gainIsTaxed(input.longTermGain)) income += input.longTermGain;
  return {.totalLiability = liabilityOn(income)};
}

std::vector<EntityPtr> SimpleFlatTaxCalculator::settlementEntities(const TaxSettlementQuote& quote,
                                                                   const DateTime& time, bool /*withDetails*/) const {
  // The liability is 0 exactly when the income is 0 or less.
  if (quote.totalLiability <= 0) return {};
  return {taxExpense(time, quote.totalLiability)};
}

EntityPtr SimpleFlatTaxCalculator::taxExpense(const DateTime& time, double tax) {
  return std::make_shared<const Expense>(ExpenseParams{.flow = {.id = composeId(time),
                                                                .name = composeName(time),
                                                                .value = tax,
                                                                .annualAmount = tax,
                                                                .frequency = Frequency::annual,
                                                                .startDate = time},
                                                       .type = ExpenseType::customExpense});
}

std::string SimpleFlatTaxCalculator::composeId(const DateTime& time) {
  return "tax_flat_" + ratePercentText() + "_" + std::to_string(time.year());
}

std::string SimpleFlatTaxCalculator::composeName(const DateTime& time) {
  return "Flat Tax " + ratePercentText() + "% for " + std::to_string(time.year());
}

}  // namespace kestrova::engine
