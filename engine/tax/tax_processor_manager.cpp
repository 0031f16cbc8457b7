#include "engine/tax/tax_processor_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/tax_portfolio_funding.h"

namespace kestrova::engine {
namespace {

constexpr double kMoneyTolerance = 0.01;

bool isRetirementDistributionSource(const std::string& sourceName) {
  return sourceName == "taxDeferredWithdrawal" || sourceName == "requiredMinimumDistribution" ||
         sourceName == "rothConversion" || sourceName == "taxFunding" ||
         sourceName == "inheritedTaxDeferredDistribution";
}

// The amount of a counting income record that is a distribution out of a tax-deferred account; 0
// for any other record.
double retirementDistributionAmount(const TaxableRecord& record) {
  if (record.entityType != EntityType::income || !record.counts()) return 0;
  if (record.metadataText("incomeType") != "customIncome") return 0;
  const std::optional<std::string> source = record.metadataText("sourceName");
  return source && isRetirementDistributionSource(*source) ? record.amount : 0;
}

bool countsTowardTaxableBasis(const TaxableRecord& record) {
  switch (record.entityType) {
    case EntityType::dividend:
    case EntityType::interest:
    case EntityType::capitalGain:
    case EntityType::income:
      return record.counts() && std::isfinite(record.amount);
    default:
      return false;
  }
}

// Unknown or missing type names fall back to the custom types.
IncomeType incomeTypeOf(const TaxableRecord& record) {
  const std::optional<std::string> name = record.metadataText("incomeType");
  return name ? parseIncomeType(*name).value_or(IncomeType::customIncome) : IncomeType::customIncome;
}

ExpenseType expenseTypeOf(const TaxableRecord& record) {
  const std::optional<std::string> name = record.metadataText("expenseType");
  return name ? parseExpenseType(*name).value_or(ExpenseType::customExpense) : ExpenseType::customExpense;
}

// The one-time entity a calculator sees for the record; null for kinds it does not tax.
EntityPtr materializeRecord(const TaxableRecord& record) {
  switch (record.entityType) {
    case EntityType::cash:
    case EntityType::dividend:
    case EntityType::interest:
    case EntityType::capitalGain:
      return std::make_shared<const BasicEntity>(record.entityType, record.id, record.name, record.amount,
                                                 Frequency::oneTime);
    case EntityType::income:
      return std::make_shared<const Income>(IncomeParams{
          .id = record.id,
          .name = record.name,
          .value = record.amount,
          .type = incomeTypeOf(record),
          .annualAmount = record.amount,
          .frequency = Frequency::oneTime,
          .sourceName = record.metadataText("sourceName"),
          .ownerId = record.metadataText("ownerId"),
          .isNetInvestmentIncome = record.metadataFlag("isNetInvestmentIncome"),
      });
    case EntityType::expense:
      return std::make_shared<const Expense>(ExpenseParams{.id = record.id,
                                                           .name = record.name,
                                                           .value = record.amount,
                                                           .type = expenseTypeOf(record),
                                                           .annualAmount = record.amount,
                                                           .frequency = Frequency::oneTime});
    default:
      return nullptr;
  }
}

// The whole withholding of the year as a negative expense; none when nothing was withheld or no
// income tax is due.
EntityPtr buildWithholdingCredit(const DateTime& time, int64_t year, double incomeTaxLiability, double withholding) {
  if (withholding <= kMoneyTolerance || incomeTaxLiability <= 0) return nullptr;
  const std::string yearText = std::to_string(year);
  return std::make_shared<const Expense>(ExpenseParams{.id = "tax_withholding_credit_" + yearText,
                                                       .name = "Tax withholding credit " + yearText,
                                                       .value = -withholding,
                                                       .type = ExpenseType::customExpense,
                                                       .annualAmount = -withholding,
                                                       .frequency = Frequency::annual,
                                                       .startDate = time});
}

std::unordered_map<std::string, std::string> plainMap(const OrderedMap<std::string, std::string>& map) {
  return {map.begin(), map.end()};
}

std::unordered_map<std::string, InvestmentAccountType> plainMap(
    const OrderedMap<std::string, InvestmentAccountType>& map) {
  return {map.begin(), map.end()};
}

// Whole microseconds of `work` when timing is on, else 0.
template <typename Work>
int64_t timed(bool enabled, Work&& work) {
  if (!enabled) {
    work();
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TaxProcessor::TaxProcessor(int64_t year, const TaxProcessorManagerParams& params)
    : year_(year),
      params_(params),
      entityAccountResolver_(std::make_unique<EntityAccountResolver>(plainMap(params.accounts->accountIdByEntityId),
                                                                     plainMap(params.accounts->accountTypeById))) {}

void TaxProcessor::consumeAction(const RecordPeriodIncome& action, const DateTime& time) {
  if (isSettled_) return;
  TaxableRecord record{.id = action.entityId,
                       .name = action.name,
                       .amount = action.amount,
                       .entityType = action.entityType,
                       .generatedFromId = action.sourceEntityId,
                       .taxTreatment = action.taxTreatment,
                       .category = action.category,
                       .time = time,
                       .metadata = action.details};
  if (params_.tracksBasis && countsTowardTaxableBasis(record)) taxableBasisTotal_ += record.amount;
  if (const double distribution = retirementDistributionAmount(record); distribution != 0) {
    retirementDistributionTotal_ += distribution;
    if (record.metadataFlag("earlyDistribution") == true) earlyDistributionTotal_ += distribution;
  }
  const std::optional<TaxableAggregationKey> key = TaxableAggregationKey::forRecord(record);
  if (!key) {
    looseRecords_.push_back(std::move(record));
  } else if (const auto found = bucketIndexByKey_.find(*key); found != bucketIndexByKey_.end()) {
    TaxableRecord& bucket = bucketRecords_[found->second];
    bucket.amount += record.amount;
    bucket.time = record.time;
  } else {
    bucketIndexByKey_.emplace(*key, bucketRecords_.size());
    bucketRecords_.push_back(TaxableRecord::forBucket(record, *key));
  }
}

void TaxProcessor::recordWithholding(double amount) {
  if (amount > 0) withholdingTotal_ += amount;
}

TaxPortfolioFunding TaxProcessor::funding() {
  return TaxPortfolioFunding(*params_.withdrawalPolicy, *params_.accounts, *entityAccountResolver_,
                             *params_.retirementGate);
}

TaxCalculatorPtr TaxProcessor::calculator() const { return params_.calculatorForYear(year_); }

std::vector<TaxableRecord> TaxProcessor::records() const {
  std::vector<TaxableRecord> all = looseRecords_;
  all.insert(all.end(), bucketRecords_.begin(), bucketRecords_.end());
  return all;
}

std::vector<EntityPtr> TaxProcessor::calculateTaxesFromAccumulatedRecords(const DateTime& time,
                                                                          const TaxCalculator& calculator) const {
  std::vector<EntityPtr> taxable;
  for (const TaxableRecord& record : records()) {
    if (!record.counts()) continue;
    if (EntityPtr entity = materializeRecord(record)) taxable.push_back(std::move(entity));
  }
  return calculator.calculate(time, taxable);
}

void TaxProcessor::checkFundable(const RunState& state, const DateTime& time, double amountToPay) {
  OrderedMap<std::string, EntityPtr> entities = state.entitiesById;
  OrderedMap<std::string, double> costBasis = state.valuesById;
  const TaxCashMove lowerCopy = [&entities](const std::string& id, double amount, const std::string&) {
    EntityPtr* entry = entities.find(id);
    const auto* basic = entry ? dynamic_cast<const BasicEntity*>(entry->get()) : nullptr;
    if (!basic) return 0.0;
    *entry = std::make_shared<const BasicEntity>(basic->copyWith({.value = basic->value - amount}));
    return amount;
  };
  funding().deductTaxesFromPortfolio(entities, costBasis, time, amountToPay, lowerCopy, nullptr);
}

TaxEventProcessingResult TaxProcessor::handleTaxEvent(const TaxEvent& event, RunState& state,
                                                      const TaxCashMove& deposit, const TaxCashMove& withdraw) {
  const DateTime& time = event.time;
  const bool timing = params_.enableExecutionDiagnostics;
  std::vector<EntityPtr> taxes;
  double totalLiability = 0;
  double amountToPay = 0;
  double refund = 0;
  TaxEventProcessingResult result;
  result.calculationMicros = timed(timing, [&] {
    taxes = calculateTaxesFromAccumulatedRecords(time, *calculator());
    for (const EntityPtr& tax : taxes) totalLiability += tax->value;
    // Withholding offsets the income tax; what it does not use is given back.
    amountToPay = std::max(0.0, totalLiability - withholdingTotal_);
    refund = std::max(0.0, withholdingTotal_ - std::max(0.0, totalLiability));
    if (amountToPay > kMoneyTolerance) checkFundable(state, time, amountToPay);
  });
  std::vector<EntityPtr>* periodDerived = state.keepDetail ? &state.periodDerived : nullptr;
  result.fundingMicros = timed(timing, [&] {
    TaxPortfolioFunding funding = this->funding();
    if (refund > kMoneyTolerance) {
      const std::optional<std::string> target = funding.findCashEntityId(
          state.entitiesById, params_.withdrawalPolicy->ruleFor(ExpenseType::customExpense), time);
      deposit(target.value_or("income_pool"), refund, "Tax refund");
    }
    if (amountToPay > kMoneyTolerance) {
      funding.deductTaxesFromPortfolio(state.entitiesById, state.valuesById, time, amountToPay, withdraw,
                                       periodDerived);
    }
    if (params_.cashPolicySettlement) params_.cashPolicySettlement(state, time);
  });
  if (state.keepDetail) {
    result.taxEntities = taxes;
    if (EntityPtr credit = buildWithholdingCredit(time, year_, std::max(0.0, totalLiability), withholdingTotal_)) {
      result.taxEntities.push_back(std::move(credit));
    }
  }
  isSettled_ = true;
  for (const EntityPtr& tax : taxes) {
    if (const auto* computation = dynamic_cast<const FederalTaxComputationEntity*>(tax.get())) {
      result.federalMagi = computation->fields.federalAgi;
      result.federalCarryforwardShortTerm = computation->fields.capitalLossCarryforwardShortTerm;
      result.federalCarryforwardLongTerm = computation->fields.capitalLossCarryforwardLongTerm;
      break;
    }
  }
  result.settledTax = totalLiability;
  return result;
}

TaxProcessorManager::TaxProcessorManager(TaxProcessorManagerParams params) : params_(std::move(params)) {}

TaxProcessor& TaxProcessorManager::forYear(int64_t year) {
  std::unique_ptr<TaxProcessor>& processor = processors_[year];
  if (!processor) processor = std::make_unique<TaxProcessor>(year, params_);
  return *processor;
}

void TaxProcessorManager::consumeAction(const RecordPeriodIncome& record, const DateTime& time) {
  forYear(time.year()).consumeAction(record, time);
}

void TaxProcessorManager::recordWithholding(const DateTime& time, double amount) {
  forYear(time.year()).recordWithholding(amount);
}

void TaxProcessorManager::recordTaxDeferredDistribution(const DateTime& time,
                                                        const std::optional<std::string>& accountId,
                                                        TaxDeferredDistributionKind kind, double amount) {
  if (!accountId || accountId->empty() || amount <= 0 || kind != TaxDeferredDistributionKind::rmdCreditable) return;
  taxDeferredDistributionsByYear_[time.year()][*accountId] += amount;
}

}  // namespace kestrova::engine
