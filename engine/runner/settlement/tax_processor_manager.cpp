#include "engine/runner/settlement/tax_processor_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "engine/runner/settlement/settlement_search.h"
#include "engine/runner/settlement/tax_portfolio_funding.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_state_scratch.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income_meta.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
#include "engine/tax/us/usa_income_record_fold.h"
#include "engine/tax/us/usa_settlement_tax_input.h"

namespace kestrova::engine {
namespace {

constexpr double kMoneyTolerance = 0.01;
// Spare processors a scratch keeps: enough for the years of the longest runs.
constexpr size_t keptSpareProcessors = 128;

// The whole withholding of the year as a negative expense; none when nothing was withheld or no
// income tax is due.
EntityPtr buildWithholdingCredit(const DateTime& time, int64_t year, double incomeTaxLiability, double withholding) {
  if (withholding <= kMoneyTolerance || incomeTaxLiability <= 0) return nullptr;
  const std::string yearText = std::to_string(year);
  return std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "tax_withholding_credit_" + yearText,
                                                                .name = "Tax withholding credit " + yearText,
                                                                .value = -withholding,
                                                                .annualAmount = -withholding,
                                                                .frequency = Frequency::annual,
                                                                .startDate = time},
                                                       .type = ExpenseType::customExpense});
}

// One tax computation inside a settlement preview.
struct SettlementTaxEvaluation {
  double totalLiability = 0;
  // The Medicare premium surcharge part of the liability, which withholding does not offset.
  double irmaaSurcharge = 0;
  std::optional<double> taxableOrdinaryIncome;
  std::optional<double> federalAgi;
  std::optional<double> federalCapitalGainOrLoss;
  CapitalLossCarryforward capitalLossCarryforward;
  std::optional<std::string> stateCapitalLossCarryforwardRegion;
  CapitalLossCarryforward stateCapitalLossCarryforward;
  // The tax entities of a calculator's entity interface; a US quote builds them on request.
  std::optional<std::vector<EntityPtr>> taxEntities;
  // A US evaluation's expenses kept as figures along with its own figures.
  std::optional<UsTaxExpenseFigures> expenseFigures;
  std::optional<UsTaxLiabilityQuote> quote;
  // The flat tax's time and taxable income, from which its entity is made on request.
  std::optional<std::pair<DateTime, double>> flatQuote;
  // The calculator a quote was made by, when the preview does not hold it.
  std::shared_ptr<const UsTaxRulePackCalculator> quotingCalculator;

  double incomeTaxLiability() const { return std::max(0.0, totalLiability - irmaaSurcharge); }

  // The liability of a calculator's tax entities, with the federal figures of the first federal
  // computation among them.
  static SettlementTaxEvaluation of(std::vector<EntityPtr> taxes) {
    SettlementTaxEvaluation evaluation;
    for (const EntityPtr& tax : taxes) evaluation.totalLiability += tax->value;
    for (const EntityPtr& tax : taxes) {
      if (const auto* computation = dynCast<FederalTaxComputationEntity>(tax.get())) {
        evaluation.federalAgi = computation->fields.federalAgi;
        evaluation.federalCapitalGainOrLoss = computation->fields.federalCapitalGainOrLoss;
        evaluation.capitalLossCarryforward = computation->fields.capitalLossCarryforward;
        break;
      }
    }
    evaluation.taxEntities = std::move(taxes);
    return evaluation;
  }

  static SettlementTaxEvaluation of(UsTaxLiabilityQuote quote) {
    SettlementTaxEvaluation evaluation = ofFigures(quote.figures);
    evaluation.quote = std::move(quote);
    return evaluation;
  }

  // A US evaluation that built its entities, or kept its expenses as figures, along with its figures.
  static SettlementTaxEvaluation of(UsTaxCalculationResult result, UsTaxEntityOutput output) {
    SettlementTaxEvaluation evaluation = ofFigures(result.figures);
    if (output == UsTaxEntityOutput::withExpenseFigures) {
      evaluation.expenseFigures = std::move(result.expenseFigures);
    } else {
      evaluation.taxEntities = std::move(result.entities);
    }
    return evaluation;
  }

  static SettlementTaxEvaluation ofFigures(const UsTaxLiabilityFigures& figures) {
    return {.totalLiability = figures.totalLiability,
            .irmaaSurcharge = figures.irmaaSurcharge,
            .taxableOrdinaryIncome = figures.taxableOrdinaryIncome,
            .federalAgi = figures.federalAgi,
            .federalCapitalGainOrLoss = figures.federalCapitalGainOrLoss,
            .capitalLossCarryforward = figures.capitalLossCarryforward,
            .stateCapitalLossCarryforwardRegion = figures.stateCapitalLossCarryforwardRegion,
            .stateCapitalLossCarryforward = figures.stateCapitalLossCarryforward};
  }

  static SettlementTaxEvaluation ofFlatTax(const DateTime& time, double taxableIncome) {
    SettlementTaxEvaluation evaluation{.totalLiability = SimpleFlatTaxCalculator::liabilityOn(taxableIncome)};
    evaluation.flatQuote.emplace(time, taxableIncome);
    return evaluation;
  }

  // The tax entities; a US quote's carry their details only when asked.
  std::vector<EntityPtr> materialize(int64_t year, bool withDetails) const {
    std::vector<EntityPtr> entities = taxEntities ? *taxEntities
                                      : quote     ? quote->materialize(withDetails)
                                                  : SimpleFlatTaxCalculator::taxOn(flatQuote->first, flatQuote->second);
    double sum = 0;
    for (const EntityPtr& entity : entities) sum += entity->value;
    requireLiability(sum, year);
    return entities;
  }

  // The same for a US evaluation's expenses as figures, moved out of the evaluation.
  UsTaxExpenseFigures takeExpenseFigures(int64_t year) {
    UsTaxExpenseFigures figures = expenseFigures ? std::move(*expenseFigures) : quote->materializeFigures();
    double sum = 0;
    for (const UsTaxExpenseFigure& expense : figures.expenses) sum += expense.amount;
    requireLiability(sum, year);
    return figures;
  }

  // What was materialized must add up to the liability to the cent.
  void requireLiability(double materializedSum, int64_t year) const {
    if (std::round(materializedSum * 100) != std::round(totalLiability * 100)) {
      throw StateError("Tax settlement liability quote did not match its materialized result for " +
                       std::to_string(year) + ".");
    }
  }
};

// The evaluations a settlement preview set aside, by the input they priced. Most previews set
// nothing aside, so the storage is made only by one that does.
class SetAsideEvaluations {
 public:
  // The evaluation set aside for `input`, or null.
  const SettlementTaxEvaluation* find(const UsaSettlementTaxInput& input) const {
    for (const auto& [priced, evaluation] : entries_) {
      if (priced == input) return &evaluation;
    }
    return nullptr;
  }
  void add(const UsaSettlementTaxInput& input, SettlementTaxEvaluation&& evaluation) {
    entries_.emplace_back(input, std::move(evaluation));
  }

 private:
  std::vector<std::pair<UsaSettlementTaxInput, SettlementTaxEvaluation>> entries_;
};

// What a funding trial adds to the year's income, and the retirement contribution a cash
// policy pass made with it.
struct SettlementFundingIncome {
  double ordinaryIncome = 0;
  double earlyDistribution = 0;
  double shortTermGain = 0;
  double longTermGain = 0;
  std::optional<std::string> contributionUserId;
  double contribution = 0;
};

// The US calculator of `calculator`'s context with `amount` more traditional 401(k)
// contributions for `userId`. It shares the year's law: the contributions leave the inflation as
// it is, and both calculators serve this one settlement on this thread.
std::shared_ptr<const UsTaxRulePackCalculator> withContribution(const UsTaxRulePackCalculator& calculator,
                                                                const std::string& userId, double amount) {
  RetirementContributions contributions = calculator.context().perUserRetirementContributions;
  contributions[userId][RetirementContributionType::traditional401k] += amount;
  return std::make_shared<const UsTaxRulePackCalculator>(
      calculator.context().copyWith({.perUserRetirementContributions = std::move(contributions)}), calculator.law());
}

TaxableRecord additionalIncomeRecord(const DateTime& time, double amount) {
  return {.id = "settlement_preview_additional_ordinary_income",
          .name = "Settlement preview additional ordinary income",
          .amount = amount,
          .entityType = EntityType::income,
          .taxTreatment = TaxTreatment::taxable,
          .category = PlanActionCategory::income,
          .time = time,
          .metadata = {{"incomeType", "customIncome"}}};
}

// A funding's draw out of tax-deferred accounts, and each of its gains, is taxed once above a cent.
bool fundingDrawIsTaxed(double amount) {
  return amount > kMoneyTolerance;
}

bool fundingGainIsTaxed(double gain) {
  return std::abs(gain) > kMoneyTolerance;
}

// The income a funding produced, as records the next computation taxes.
std::vector<TaxableRecord> supplementalTaxRecordsForLiquidation(const TaxFundingLiquidationResult& funding,
                                                                const DateTime& time) {
  std::vector<TaxableRecord> records;
  if (fundingDrawIsTaxed(funding.taxDeferredAmount)) {
    records.push_back({.id = "tax_funding_tax_deferred_distribution",
                       .name = "Tax-Deferred Distribution for Tax Funding",
                       .amount = funding.taxDeferredAmount,
                       .entityType = EntityType::income,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::income,
                       .time = time,
                       .metadata = {{"incomeType", "customIncome"}, {"sourceName", "taxFunding"}}});
  }
  const auto addGain = [&](double gain, const char* id, const char* name) {
    if (!fundingGainIsTaxed(gain)) return;
    records.push_back({.id = id,
                       .name = name,
                       .amount = gain,
                       .entityType = EntityType::capitalGain,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::stockGrowth,
                       .time = time});
  };
  addGain(funding.shortTermGain, "tax_funding_capital_gain_from_sale_short_term",
          "Short-Term Capital Gain from Tax Funding Sale");
  addGain(funding.longTermGain, "tax_funding_capital_gain_from_sale_long_term",
          "Long-Term Capital Gain from Tax Funding Sale");
  return records;
}

// The refund of a preview lands in its copied cash, where the cash policy pass sees it.
void depositRefundInto(RunState& scratch, TaxPortfolioFunding& funding, const ExpenseWithdrawalPolicy& policy,
                       const DateTime& time, double refund) {
  const std::optional<std::string> target =
      funding.findCashEntityId(scratch.entities, policy.ruleFor(ExpenseType::customExpense), time);
  const std::optional<EntityHandle> entry = target ? scratch.entities.handleOf(*target) : std::nullopt;
  if (entry && dynCast<BasicEntity>(&scratch.entities.fields(*entry)) != nullptr) {
    scratch.entities.setValue(*entry, scratch.entities.value(*entry) + refund);
  }
}

double floored(double amount) {
  return std::abs(amount) > kMoneyTolerance ? amount : 0;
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

// Every reset of every processor's sums takes a stamp no other sums had, so that a bucket slot
// placed in one year's sums is never taken for a place in another's.
uint64_t newSumsStamp() {
  return ordered_map_detail::freshKeyRevision();
}

}  // namespace

TaxProcessor::TaxProcessor(int64_t year, const TaxProcessorSetup& setup)
    : year_(year), setup_(setup), sumsStamp_(newSumsStamp()) {}

void TaxProcessor::reset(int64_t year, const TaxProcessorSetup& setup) {
  year_ = year;
  setup_ = setup;
  clear();
}

bool TaxProcessor::keepsTexts(const TaxProcessorManagerParams& params) {
  return params.keepsRecordTexts || !params.defaultCalculator || params.defaultCalculator->readsRecordTexts();
}

void TaxProcessor::clear() {
  looseSums_.clear();
  bucketSums_.clear();
  sumsStamp_ = newSumsStamp();
  countingDividendsPlace_ = kNoPlace;
  otherDividendsPlace_ = kNoPlace;
  usFoldedDividends_ = 0;
  hasUsFoldedDividends_ = false;
  withholdingTotal_ = 0;
  taxableBasisTotal_ = 0;
  retirementDistributionTotal_ = 0;
  earlyDistributionTotal_ = 0;
  isSettled_ = false;
  breakdownCache_.breakdown.reset();
  flatTaxableIncomeCache_.reset();
}

void TaxProcessor::consumeAction(RecordPeriodIncome action, const DateTime& time) {
  TaxableRecord record{.id = std::move(action.entityId),
                       .name = std::move(action.name),
                       .amount = action.amount,
                       .entityType = action.entityType,
                       .generatedFromId = std::move(action.sourceEntityId),
                       .taxTreatment = action.taxTreatment,
                       .category = action.category,
                       .time = time,
                       .metadata = std::move(action.details)};
  consumeFlow(TaxableFlow::of(record), time, [&record] {
    return TaxableRecordTexts{.id = std::move(record.id),
                              .name = std::move(record.name),
                              .generatedFromId = std::move(record.generatedFromId),
                              .metadata = std::move(record.metadata)};
  });
}

void TaxProcessor::consumeFlow(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts) {
  TaxableBucketSlot unplaced;
  consumeFlowLookingForItsBucket(flow, time, makeTexts, unplaced);
}

void TaxProcessor::consumeFlowLookingForItsBucket(const TaxableFlow& flow, const DateTime& time,
                                                  RecordTextsMaker makeTexts, TaxableBucketSlot& slot) {
  if (isSettled_) return;
  if (!setup_.keepsTexts && flow.entityType == EntityType::dividend) {
    foldDividend(flow, time);
    return;
  }
  consumeFlowIntoItsBucket(flow, time, makeTexts, slot);
}

void TaxProcessor::consumeFlowIntoItsBucket(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts,
                                            TaxableBucketSlot& slot) {
  addToTotals(flow);
  const auto textsIfKept = [&]() -> std::optional<TaxableRecordTexts> {
    if (!setup_.keepsTexts) return std::nullopt;
    return makeTexts();
  };
  const uint32_t code = flow.bucketCode();
  if (code == TaxableFlow::kNoBucket) {
    looseSums_.emplace_back(flow, nullptr, time, textsIfKept());
    return;
  }
  size_t place = findBucket(flow, code);
  if (place != kNoPlace) {
    bucketSums_[place].add(flow.amount, time);
  } else {
    const std::optional<TaxableAggregationKey> key = flow.key();
    place = bucketSums_.size();
    bucketSums_.emplace_back(flow, &*key, time, textsIfKept());
  }
  slot = {.sumsStamp = sumsStamp_, .place = static_cast<uint32_t>(place)};
}

void TaxProcessor::openDividendSum(const TaxableFlow& flow, const DateTime& time, bool counts) {
  (counts ? countingDividendsPlace_ : otherDividendsPlace_) = looseSums_.size();
  looseSums_.emplace_back(flow, nullptr, time, std::nullopt);
}

size_t TaxProcessor::findBucket(const TaxableFlow& flow, uint32_t code) const {
  for (size_t place = 0; place < bucketSums_.size(); ++place) {
    const TaxableSum& bucket = bucketSums_[place];
    if (bucket.kindsCode == code && bucket.holdsTextsOf(flow)) return place;
  }
  return kNoPlace;
}

void TaxProcessor::recordWithholding(double amount) {
  if (amount > 0) withholdingTotal_ += amount;
}

TaxPortfolioFunding TaxProcessor::funding() {
  const TaxProcessorManagerParams& params = *setup_.params;
  return TaxPortfolioFunding(*params.withdrawalPolicy, *params.accounts, *setup_.resolver, *params.retirementGate,
                             params.coverShortfall, setup_.withdrawalIndex, setup_.fundingTargets,
                             params.runResolver ? params.runResolver->tablesRevision() : 0, setup_.fundingSales);
}

TaxCalculatorPtr TaxProcessor::calculator() const {
  return setup_.params->calculatorForYear(year_);
}

std::vector<TaxableRecord> TaxProcessor::records() const {
  std::vector<TaxableRecord> all;
  all.reserve(looseSums_.size() + bucketSums_.size());
  for (const TaxableSum& sum : looseSums_) all.push_back(sum.record());
  for (const TaxableSum& sum : bucketSums_) all.push_back(sum.record());
  return all;
}

std::vector<EntityPtr> TaxProcessor::calculateTaxesFromAccumulatedRecords(
    const DateTime& time, const TaxCalculator& calculator, const std::vector<TaxableRecord>& supplements) const {
  if (const auto* us = dynamic_cast<const UsTaxRulePackCalculator*>(&calculator)) {
    return us->calculateFromBreakdown(*buildUsaIncomeBreakdownFromRecords(us->context(), supplements), time);
  }
  std::vector<EntityPtr> taxable;
  const auto add = [&](const TaxableRecord& record) {
    if (!record.counts()) return;
    if (EntityPtr entity = record.toEntity()) taxable.push_back(std::move(entity));
  };
  for (const TaxableRecord& record : records()) add(record);
  for (const TaxableRecord& record : supplements) add(record);
  return calculator.calculate(time, taxable);
}

UsaIncomeBreakdownPtr TaxProcessor::buildUsaIncomeBreakdownFromRecords(
    const TaxContext& context, const std::vector<TaxableRecord>& supplements) const {
  double retirementDistributions = retirementDistributionTotal_;
  for (const TaxableRecord& record : supplements) retirementDistributions += record.retirementDistributionAmount();
  UsaIncomeRecordFold fold(context.nonQualifiedDividendEntityIds, context.section199aQualifiedDividendEntityIds);
  const bool namesDividends =
      !context.nonQualifiedDividendEntityIds.empty() || !context.section199aQualifiedDividendEntityIds.empty();
  for (size_t place = 0; place < looseSums_.size(); ++place) {
    const TaxableSum& sum = looseSums_[place];
    if (place == countingDividendsPlace_ && !namesDividends) {
      if (hasUsFoldedDividends_) fold.addUnnamedDividends(usFoldedDividends_);
      continue;
    }
    // A calculator that names dividends asks the folded sum for its id, which it has not.
    fold.add(sum.flow(), [&sum] { return sum.id(); });
  }
  for (const TaxableSum& sum : bucketSums_) fold.add(sum.flow(), [&sum] { return sum.id(); });
  for (const TaxableRecord& record : supplements) fold.add(record);
  return std::move(fold).finish(retirementDistributions, earlyDistributionTotal_);
}

double TaxProcessor::flatTaxableIncome(double extraIncome, const TaxFundingLiquidationResult& funding) {
  const auto addAll = [](double total, const std::vector<TaxableSum>& sums) {
    for (const TaxableSum& sum : sums) {
      const TaxableFlow flow = sum.flow();
      if (flow.counts() && SimpleFlatTaxCalculator::countsAsTaxableIncome(flow)) total += sum.amount;
    }
    return total;
  };
  if (!flatTaxableIncomeCache_) flatTaxableIncomeCache_ = addAll(addAll(0, looseSums_), bucketSums_);
  // The extra income and the draws are taxable custom incomes, the gains realised ones, as their
  // records would be; added one by one, as the records would be.
  const bool customIncomeCounts = IncomeMetaRegistry::getMeta(IncomeType::customIncome).isTaxable;
  double income = *flatTaxableIncomeCache_;
  if (extraIncome > 0 && customIncomeCounts) income += extraIncome;
  if (fundingDrawIsTaxed(funding.taxDeferredAmount) && customIncomeCounts) income += funding.taxDeferredAmount;
  if (fundingGainIsTaxed(funding.shortTermGain)) income += funding.shortTermGain;
  if (fundingGainIsTaxed(funding.longTermGain)) income += funding.longTermGain;
  return income;
}

UsaIncomeBreakdownPtr TaxProcessor::baseUsaIncomeBreakdown(const UsTaxRulePackCalculator& calculator) {
  const TaxContext& context = calculator.context();
  const auto sameSet = [](const EntityIdSet& cached, const EntityIdSet& current) {
    if (cached.size() != current.size()) return false;
    for (const std::string& id : current) {
      if (!cached.contains(id)) return false;
    }
    return true;
  };
  const bool sameSets = sameSet(breakdownCache_.nonQualifiedIds, context.nonQualifiedDividendEntityIds) &&
                        sameSet(breakdownCache_.section199aIds, context.section199aQualifiedDividendEntityIds);
  if (breakdownCache_.breakdown && sameSets) return breakdownCache_.breakdown;
  if (!sameSets) {
    breakdownCache_.nonQualifiedIds = context.nonQualifiedDividendEntityIds;
    breakdownCache_.section199aIds = context.section199aQualifiedDividendEntityIds;
  }
  breakdownCache_.breakdown = buildUsaIncomeBreakdownFromRecords(context, {});
  return breakdownCache_.breakdown;
}

UsaBreakdownPreview TaxProcessor::usaBreakdownPreview() {
  auto us = std::dynamic_pointer_cast<const UsTaxRulePackCalculator>(calculator());
  if (!us) return {};
  UsaIncomeBreakdownPtr breakdown = baseUsaIncomeBreakdown(*us);
  return {.calculator = std::move(us), .breakdown = std::move(breakdown)};
}

TaxSettlementPreview TaxProcessor::previewSettlement(const RunState& state, const DateTime& time, bool retainDerived,
                                                     double additionalOrdinaryIncome,
                                                     const TaxCalculatorPtr& calculatorOverride) {
  TaxPortfolioFunding funding = this->funding();
  return previewSettlementThrough(funding, state, time, retainDerived, additionalOrdinaryIncome, calculatorOverride);
}

TaxSettlementPreview TaxProcessor::previewSettlementThrough(TaxPortfolioFunding& funding, const RunState& state,
                                                            const DateTime& time, bool retainDerived,
                                                            double additionalOrdinaryIncome,
                                                            const TaxCalculatorPtr& calculatorOverride) {
  const TaxCalculatorPtr calculator = calculatorOverride ? calculatorOverride : this->calculator();
  const TaxCalculatorKind::Kind kind = previewCalculatorKind_.of(*calculator);
  const UsTaxRulePackCalculator* usCalculator = kind.rulePack;
  const bool flatTax = kind.flat;
  const double extraIncome = additionalOrdinaryIncome > kMoneyTolerance ? additionalOrdinaryIncome : 0;
  // Only a calculator of the entity interface is handed the extra income as a record.
  std::vector<TaxableRecord> supplements;
  if (extraIncome > 0 && !usCalculator && !flatTax) supplements.push_back(additionalIncomeRecord(time, extraIncome));
  const UsaIncomeBreakdownPtr baseBreakdown = usCalculator ? baseUsaIncomeBreakdown(*usCalculator) : nullptr;
  // Trials often repeat the funding of an earlier one; at most one entry per iteration. The
  // evaluation under way stays in `current` alone, known by `currentKey`, and moves to the memo
  // only when another takes its place, so that a new evaluation is never copied.
  SetAsideEvaluations memo;
  std::optional<UsaSettlementTaxInput> currentKey;
  // Where `current` lives once the first evaluation has made it.
  SettlementTaxEvaluation* held = nullptr;
  const auto setAsideCurrent = [&](std::optional<UsaSettlementTaxInput> nextKey) {
    if (currentKey) memo.add(*currentKey, std::move(*held));
    currentKey = nextKey;
  };
  const bool keepEntityDetails = state.keepEntityDetails;
  // A run that keeps only what summaries read keeps a US settlement's expenses as figures.
  const bool expenseFiguresKept = retainDerived && state.yieldsAsFigures && usCalculator != nullptr;
  // A settlement kept without details keeps the entities (or figures) of its last evaluation. Most
  // end at their first, which builds them along with its figures; a later one is evaluated once
  // more for them only when it is the last, which costs less than building them at every round.
  const UsTaxEntityOutput firstOutput = !retainDerived || keepEntityDetails ? UsTaxEntityOutput::figuresOnly
                                        : expenseFiguresKept                ? UsTaxEntityOutput::withExpenseFigures
                                                                            : UsTaxEntityOutput::withBareEntities;

  const auto evaluate = [&](const SettlementFundingIncome& funded, const TaxFundingLiquidationResult& liquidation,
                            UsTaxEntityOutput output) {
    if (flatTax) return SettlementTaxEvaluation::ofFlatTax(time, flatTaxableIncome(extraIncome, liquidation));
    if (!usCalculator) {
      std::vector<TaxableRecord> all = supplements;
      std::vector<TaxableRecord> fundingRecords = supplementalTaxRecordsForLiquidation(liquidation, time);
      all.insert(all.end(), fundingRecords.begin(), fundingRecords.end());
      return SettlementTaxEvaluation::of(calculateTaxesFromAccumulatedRecords(time, *calculator, all));
    }
    const UsaSettlementTaxInput key{.additionalOrdinaryIncome = extraIncome,
                                    .fundingOrdinaryIncome = funded.ordinaryIncome,
                                    .fundingEarlyDistribution = funded.earlyDistribution,
                                    .shortTermGain = funded.shortTermGain,
                                    .longTermGain = funded.longTermGain};
    const bool memoizable = funded.contribution == 0;
    if (memoizable) {
      if (currentKey == key) return *held;
      if (const SettlementTaxEvaluation* earlier = memo.find(key)) {
        SettlementTaxEvaluation repeated = *earlier;
        setAsideCurrent(std::nullopt);
        return repeated;
      }
    }
    const UsaIncomeBreakdownPtr breakdown = baseBreakdown->withSettlementAdjustments(
        extraIncome + funded.ordinaryIncome, {.shortTermCapitalGain = funded.shortTermGain,
                                              .longTermCapitalGain = funded.longTermGain,
                                              .earlyDistributionIncome = funded.earlyDistribution});
    std::shared_ptr<const UsTaxRulePackCalculator> contributionCalculator;
    if (funded.contributionUserId && funded.contribution > 0) {
      contributionCalculator = withContribution(*usCalculator, *funded.contributionUserId, funded.contribution);
    }
    const UsTaxRulePackCalculator& quoting = contributionCalculator ? *contributionCalculator : *usCalculator;
    SettlementTaxEvaluation evaluation =
        output != UsTaxEntityOutput::figuresOnly
            ? SettlementTaxEvaluation::of(quoting.calculateSettlementFromBreakdown(*breakdown, time, output), output)
            : SettlementTaxEvaluation::of(quoting.calculateSettlementQuoteFromBreakdown(breakdown, time));
    evaluation.quotingCalculator = std::move(contributionCalculator);
    setAsideCurrent(memoizable ? std::optional(key) : std::nullopt);
    return evaluation;
  };

  SettlementTaxEvaluation current = evaluate({}, {}, firstOutput);
  held = &current;
  const double firstSurcharge = current.irmaaSurcharge;
  // Extra income is priced against the accounts open anyway.
  const bool allowLastResort = extraIncome == 0;
  const bool hasCashPolicySettlement = static_cast<bool>(setup_.params->cashPolicySettlement);
  std::optional<RunStateScratch::Lease> scratchLease;

  SettlementSearch search = SettlementSearch::from(current.totalLiability, withholdingTotal_);
  const auto finish = [&](SettlementTaxEvaluation& evaluation, double amountToPay, double refund,
                          const TaxFundingLiquidationResult& fundingResult, double totalLiability) {
    TaxSettlementPreview preview;
    if (expenseFiguresKept) {
      preview.taxExpenseFigures = evaluation.takeExpenseFigures(year_);
    } else if (retainDerived) {
      preview.taxEntities = evaluation.materialize(year_, keepEntityDetails);
    }
    preview.totalLiability = totalLiability;
    preview.irmaaSurcharge = evaluation.irmaaSurcharge;
    preview.amountToPay = amountToPay;
    preview.refund = refund;
    preview.fundingOrdinaryIncome = fundingResult.taxDeferredAmount;
    preview.fundingShortTermGain = fundingResult.shortTermGain;
    preview.fundingLongTermGain = fundingResult.longTermGain;
    preview.taxableOrdinaryIncome = evaluation.taxableOrdinaryIncome;
    preview.federalAgi = evaluation.federalAgi;
    preview.federalCapitalGainOrLoss = evaluation.federalCapitalGainOrLoss;
    preview.capitalLossCarryforward = evaluation.capitalLossCarryforward;
    preview.stateCapitalLossCarryforwardRegion = evaluation.stateCapitalLossCarryforwardRegion;
    preview.stateCapitalLossCarryforward = evaluation.stateCapitalLossCarryforward;
    preview.settlementIterations = search.iteration;
    return preview;
  };

  const auto notConverged = [this] {
    return StateError("Tax settlement did not converge within " + std::to_string(SettlementSearch::maxIterations) +
                      " iterations for " + std::to_string(year_) + ".");
  };
  while (true) {
    if (!search.beginPass()) throw notConverged();
    const double estimate = search.estimate;
    // Withholding offsets the income taxes only, never the premium surcharge.
    const double amountToPay = std::max(0.0, estimate - firstSurcharge - withholdingTotal_) + firstSurcharge;
    if (amountToPay <= kMoneyTolerance && !hasCashPolicySettlement) {
      const double refund = std::max(0.0, withholdingTotal_ - std::max(0.0, search.liability - current.irmaaSurcharge));
      return finish(current, 0, refund, {}, estimate);
    }

    // Without a cash move the funding lowers the trial's cash entries itself.
    const TaxCashMove lowerTrialCash;
    TaxFundingLiquidationResult fundingResult;
    CashPolicySettlementEffects effects;
    std::exception_ptr fundingFailure;
    std::string failureMessage;
    // The funding, then the cash policy pass on what it left; a funding that fails ends the trial.
    const auto fundAndSettle = [&](RunState& trial) {
      try {
        fundingResult = funding.deductSettlementFromPortfolio(trial, time, current.irmaaSurcharge, amountToPay,
                                                              lowerTrialCash, nullptr, allowLastResort);
      } catch (const StateError& error) {
        fundingFailure = std::current_exception();
        failureMessage = error.what();
        return;
      }
      if (!hasCashPolicySettlement) return;
      const double refund = std::max(0.0, withholdingTotal_ - std::max(0.0, search.liability - current.irmaaSurcharge));
      if (refund > 0) depositRefundInto(trial, funding, *setup_.params->withdrawalPolicy, time, refund);
      effects = setup_.params->cashPolicySettlement(trial, time, {.logActions = false, .keepPeriodDerived = false});
    };
    if (!scratchLease) scratchLease.emplace(*setup_.scratch);
    fundAndSettle(scratchLease->copyOf(state, true));
    if (fundingFailure) {
      const double refund =
          hasCashPolicySettlement ? std::max(0.0, withholdingTotal_ - current.incomeTaxLiability()) : 0;
      TaxSettlementPreview preview = finish(current, amountToPay, refund, {}, estimate);
      preview.isFundable = false;
      preview.failureMessage = std::move(failureMessage);
      preview.failure = fundingFailure;
      return preview;
    }
    if (hasCashPolicySettlement) {
      fundingResult.taxDeferredAmount += effects.taxDeferredAmount;
      fundingResult.shortTermGain += effects.shortTermGain;
      fundingResult.longTermGain += effects.longTermGain;
    }

    const SettlementFundingIncome funded{.ordinaryIncome = floored(fundingResult.taxDeferredAmount),
                                         .earlyDistribution = fundingResult.earlyDistributionAmount,
                                         .shortTermGain = floored(fundingResult.shortTermGain),
                                         .longTermGain = floored(fundingResult.longTermGain),
                                         .contributionUserId = effects.contributionUserId,
                                         .contribution = effects.contributionAmount};
    // A funding with nothing to tax has none of the records either: they are made above a cent.
    if (funded.ordinaryIncome == 0 && funded.shortTermGain == 0 && funded.longTermGain == 0 &&
        !hasCashPolicySettlement) {
      return finish(current, amountToPay, 0, {}, estimate);
    }

    current = evaluate(funded, fundingResult, UsTaxEntityOutput::figuresOnly);
    if (search.settlesWith(current.totalLiability)) {
      const double refund =
          hasCashPolicySettlement ? std::max(0.0, withholdingTotal_ - current.incomeTaxLiability()) : 0;
      const double due = std::max(0.0, current.incomeTaxLiability() - withholdingTotal_) + current.irmaaSurcharge;
      if (!search.settlingOnCover) return finish(current, due, refund, fundingResult, search.liability);
      // A tax that answers the same funding otherwise has no cover to settle on.
      if (due - amountToPay > kMoneyTolerance) throw notConverged();
      TaxSettlementPreview preview = finish(current, amountToPay, refund, fundingResult, search.liability);
      preview.overpayment = std::max(0.0, amountToPay - due);
      return preview;
    }
  }
}

TaxEventProcessingResult TaxProcessor::handleTaxEvent(const TaxEvent& event, RunState& state,
                                                      const TaxCashMove& deposit, const TaxCashMove& withdraw) {
  const DateTime& time = event.time;
  const bool timing = setup_.params->enableExecutionDiagnostics;
  TaxSettlementPreview preview;
  TaxEventProcessingResult result;
  // The trials and the payment share one funding, which keeps what they work out alike.
  TaxPortfolioFunding funding = this->funding();
  result.calculationMicros =
      timed(timing, [&] { preview = previewSettlementThrough(funding, state, time, state.keepDetail, 0, nullptr); });
  if (!preview.isFundable) {
    if (preview.failure) std::rethrow_exception(preview.failure);
    throw StateError(preview.failureMessage.value_or("Unable to fund tax settlement."));
  }
  std::vector<EntityPtr>* periodDerived = state.keepDetail ? &state.periodDerived : nullptr;
  const auto refund = [&](double amount) {
    if (amount <= kMoneyTolerance) return;
    const std::optional<std::string> target = funding.findCashEntityId(
        state.entities, setup_.params->withdrawalPolicy->ruleFor(ExpenseType::customExpense), time);
    deposit(target.value_or("income_pool"), amount, "Tax refund");
  };
  result.fundingMicros = timed(timing, [&] {
    refund(preview.refund);
    if (preview.amountToPay > kMoneyTolerance) {
      funding.deductSettlementFromPortfolio(state, time, preview.irmaaSurcharge, preview.amountToPay, withdraw,
                                            periodDerived);
    }
    if (setup_.params->cashPolicySettlement) {
      setup_.params->cashPolicySettlement(state, time, {.keepPeriodDerived = state.keepDetail});
    }
    // Only once all that the preview taxed has happened as it was taxed.
    refund(preview.overpayment);
  });
  if (state.keepDetail) {
    result.taxEntities = std::move(preview.taxEntities);
    result.taxExpenseFigures = std::move(preview.taxExpenseFigures);
    if (EntityPtr credit = buildWithholdingCredit(
            time, year_, std::max(0.0, preview.totalLiability - preview.irmaaSurcharge), withholdingTotal_)) {
      result.taxEntities.push_back(std::move(credit));
    }
  }
  isSettled_ = true;
  result.federalMagi = preview.federalAgi;
  result.stateCarryforwardRegionCode = preview.stateCapitalLossCarryforwardRegion;
  result.stateCarryforward = preview.stateCapitalLossCarryforward;
  result.federalCarryforward = preview.capitalLossCarryforward;
  result.settledTax = preview.totalLiability;
  return result;
}

TaxProcessorManager::TaxProcessorManager(TaxProcessorManagerParams params, Scratch* scratch)
    : params_(std::move(params)), keepsRecordTexts_(TaxProcessor::keepsTexts(params_)), runScratch_(scratch) {
  if (runScratch_ == nullptr) return;
  processors_ = std::move(runScratch_->processors);
  fundingTargets_ = std::move(runScratch_->fundingTargets);
  TaxPortfolioFunding::releaseKeptTargets(fundingTargets_);
}

TaxProcessorManager::~TaxProcessorManager() {
  if (runScratch_ == nullptr) return;
  std::vector<std::unique_ptr<TaxProcessor>>& spares = runScratch_->spareProcessors;
  // Reserved once, so that handing processors back allocates nothing.
  if (spares.capacity() < keptSpareProcessors) spares.reserve(keptSpareProcessors);
  for (std::unique_ptr<TaxProcessor>& processor : processors_) {
    if (spares.size() == keptSpareProcessors) break;
    processor->clear();
    spares.push_back(std::move(processor));
  }
  processors_.clear();
  runScratch_->processors = std::move(processors_);
  runScratch_->fundingTargets = std::move(fundingTargets_);
}

std::unique_ptr<TaxProcessor> TaxProcessorManager::takeSpareProcessor() {
  if (runScratch_ == nullptr || runScratch_->spareProcessors.empty()) return nullptr;
  std::unique_ptr<TaxProcessor> spare = std::move(runScratch_->spareProcessors.back());
  runScratch_->spareProcessors.pop_back();
  return spare;
}

TaxProcessor& TaxProcessorManager::forYear(int64_t year) {
  if (lastUsed_ != nullptr && lastUsed_->year() == year) return *lastUsed_;
  auto place = processors_.empty() || processors_.back()->year() < year ? processors_.end() : placeOfYear(year);
  if (place == processors_.end() || (*place)->year() != year) {
    const TaxProcessorSetup setup{.params = &params_,
                                  .keepsTexts = keepsRecordTexts_,
                                  .scratch = &scratch_,
                                  .resolver = &resolverForCurrentTables(),
                                  .withdrawalIndex = &withdrawalIndex_,
                                  .fundingTargets = &fundingTargets_,
                                  .fundingSales = &fundingSales_};
    std::unique_ptr<TaxProcessor> made = takeSpareProcessor();
    if (made) {
      made->reset(year, setup);
    } else {
      made = std::make_unique<TaxProcessor>(year, setup);
    }
    place = processors_.insert(place, std::move(made));
  }
  TaxProcessor* processor = place->get();
  lastUsed_ = processor;
  lastUsedYear_ = utcYearSpan(year);
  return *processor;
}

std::vector<std::unique_ptr<TaxProcessor>>::iterator TaxProcessorManager::placeOfYear(int64_t year) {
  return std::lower_bound(
      processors_.begin(), processors_.end(), year,
      [](const std::unique_ptr<TaxProcessor>& processor, int64_t wanted) { return processor->year() < wanted; });
}

EntityAccountResolver& TaxProcessorManager::resolverForCurrentTables() {
  const uint64_t revision = params_.runResolver ? params_.runResolver->tablesRevision() : 0;
  if (firstResolver_ && latestResolverRevision_ == revision) {
    return laterResolvers_.empty() ? *firstResolver_ : *laterResolvers_.back();
  }
  const auto resolverNow = [this] {
    return params_.runResolver ? EntityAccountResolver::overTablesOf(*params_.runResolver)
                               : EntityAccountResolver::overSetUpTables(params_.accounts->accountIdByEntityId,
                                                                        params_.accounts->accountTypeById);
  };
  latestResolverRevision_ = revision;
  if (!firstResolver_) return firstResolver_.emplace(resolverNow());
  return *laterResolvers_.emplace_back(std::make_unique<EntityAccountResolver>(resolverNow()));
}

UsaBreakdownPreview TaxProcessorManager::usaBreakdownPreview(int64_t year) {
  const auto found = placeOfYear(year);
  return found == processors_.end() || (*found)->year() != year ? UsaBreakdownPreview{}
                                                                : (*found)->usaBreakdownPreview();
}

void TaxProcessorManager::consumeAction(RecordPeriodIncome record, const DateTime& time) {
  forTime(time).consumeAction(std::move(record), time);
}

void TaxProcessorManager::recordWithholding(const DateTime& time, double amount) {
  forTime(time).recordWithholding(amount);
}

void TaxProcessorManager::recordTaxDeferredDistribution(const DateTime& time, size_t accountPlace,
                                                        TaxDeferredDistributionKind kind, double amount) {
  if (accountPlace == HoldingAccounts::notInTable || amount <= 0 ||
      kind != TaxDeferredDistributionKind::rmdCreditable) {
    return;
  }
  creditableDistributions_.add(time.year(), accountPlace, amount);
}

}  // namespace kestrova::engine
