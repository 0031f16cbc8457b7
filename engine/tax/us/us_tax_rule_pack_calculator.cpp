/*
 * Works out the federal, state and local taxes of one tax context. The public pricing methods lead
 * to evaluate and differ in the income breakdown they hand it and in whether they want bare
 * figures, expense figures or entities back. evaluate looks up the year's packs through lazily
 * filled caches, runs the federal computation once and hands the result to each later step. A
 * settlement quote carries the breakdown it was priced on, so that its entities or expenses can be
 * built later by the same evaluation. The constructors make sure that the law matches the
 * context's inflation and filing statuses before a pack is read.
 */
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

#include <utility>

#include "engine/tax/tax_code_text.h"
#include "engine/tax/us/us_federal_income_tax.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_local_income_tax.h"
#include "engine/tax/us/us_state_income_tax.h"
#include "engine/tax/us/us_year_tax_calculators.h"
#include "engine/tax/us/usa_income_record_fold.h"

namespace kestrova::engine {
namespace {

template <typename T>
void append(std::vector<T>& list, const std::vector<T>& more) {
  if (!more.empty()) list.insert(list.end(), more.begin(), more.end());
}

// A step's entities or expense figures after those of the steps before it.
void append(UsTaxCalculationResult& result, const TaxEntityCalculation& step) {
  // The step's totalLiability is not merged here: evaluate adds it to the figures itself, so a new
  // step needs both the append and the addition.
  append(result.entities, step.entities);
  // Just the expenses are joined; the federalComputation beside them stays as the federal step set
  // it.
  append(result.expenseFigures.expenses, step.expenseFigures.expenses);
}

// No settlement output maps to the detailed withEntities: a caller that wants details asks
// settlementEntities for them afterwards.
UsTaxEntityOutput usOutputOf(TaxSettlementOutput output) {
  switch (output) {
    case TaxSettlementOutput::figuresOnly: return UsTaxEntityOutput::figuresOnly;
    case TaxSettlementOutput::withExpenseFigures: return UsTaxEntityOutput::withExpenseFigures;
    case TaxSettlementOutput::withBareEntities: return UsTaxEntityOutput::withBareEntities;
  }
  // Reached for a value outside the three enumerators. The switch has no default, so that a
  // compiler can warn when an enumerator is added without a case.
  return UsTaxEntityOutput::figuresOnly;
}

// Fills the figures alone. The basis, the pricing calculator and the optional entities or expenses
// keep their defaults until quoteSettlement sets them.
TaxSettlementQuote quoteOfFigures(const UsTaxLiabilityFigures& figures) {
  return {.totalLiability = figures.totalLiability,
          .irmaaSurcharge = figures.irmaaSurcharge,
          .taxableOrdinaryIncome = figures.taxableOrdinaryIncome,
          .federalAgi = figures.federalAgi,
          .federalCapitalGainOrLoss = figures.federalCapitalGainOrLoss,
          .capitalLossCarryforward = figures.capitalLossCarryforward,
          .stateCapitalLossCarryforwardRegion = figures.stateCapitalLossCarryforwardRegion,
          .stateCapitalLossCarryforward = figures.stateCapitalLossCarryforward};
}

// The breakdown a quote of this calculator was priced on.
const UsaIncomeBreakdown& breakdownOf(const TaxSettlementQuote& quote) {
  // The cast is unchecked, so the quote has to be one whose basis was set by quoteSettlement. The
  // reference is good for as long as something, such as the quote, holds that breakdown.
  return *static_cast<const UsaIncomeBreakdown*>(quote.basis.get());
}

// Compares two sets by size and then by membership one way, which is enough because a set holds no
// duplicates: {a, b} against {a, c} agree in size but fail on c.
bool sameIds(const EntityIdSet& kept, const EntityIdSet& current) {
  if (kept.size() != current.size()) return false;
  for (const std::string& id : current) {
    if (!kept.contains(id)) return false;
  }
  return true;
}

}  // namespace

// context_ is declared before law_ and so is already initialized when its inflation is read for
// the law; the parameter has been moved from by then. The law comes from this very context, which
// is why keepLawOfContext isn't called here.
UsTaxRulePackCalculator::UsTaxRulePackCalculator(TaxContext context, TaxRulePackRepository repository,
                                                 std::shared_ptr<ProjectedTaxRulePacks> projectedPacks)
    : context_(std::move(context)),
      law_(std::make_shared<const UsTaxLaw>(std::move(repository), std::move(projectedPacks),
                                            context_.taxInflation())) {}

UsTaxRulePackCalculator::UsTaxRulePackCalculator(TaxContext&& context, std::shared_ptr<const UsTaxLaw> law,
                                                 std::shared_ptr<const UsHouseholdYear> householdYear)
    : context_(std::move(context)), law_(std::move(law)), householdYear_(std::move(householdYear)) {
  // Runs once both members are set, as it compares one with the other and may replace the law that
  // was passed in.
  keepLawOfContext();
}

// The context made by householdContextForYear is a temporary that lives until the delegated
// constructor has finished, which is long enough for it to be copied into context_.
UsTaxRulePackCalculator::UsTaxRulePackCalculator(const TaxContext& base, const TaxYearContextFacts& facts,
                                                 const std::optional<UserAccountContext>& household,
                                                 std::shared_ptr<const UsTaxLaw> law,
                                                 std::shared_ptr<const UsHouseholdYear> householdYear,
                                                 std::shared_ptr<IrmaaCoverages> irmaaCoverages)
    : UsTaxRulePackCalculator(householdContextForYear(base, household), facts, std::move(law), std::move(householdYear),
                              std::move(irmaaCoverages)) {}

UsTaxRulePackCalculator::UsTaxRulePackCalculator(const TaxContext& householdContext, const TaxYearContextFacts& facts,
                                                 std::shared_ptr<const UsTaxLaw> law,
                                                 std::shared_ptr<const UsHouseholdYear> householdYear,
                                                 std::shared_ptr<IrmaaCoverages> irmaaCoverages)
    : context_(householdContext),
      law_(std::move(law)),
      householdYear_(std::move(householdYear)),
      caches_{.irmaa = IrmaaCache(std::move(irmaaCoverages))} {
  // The facts may change the inflation rate, so they go in before the law is checked. In the other
  // order a law of 10 % would be kept for a year whose facts say 20 %.
  applyYearFacts(context_, facts);
  keepLawOfContext();
}

void UsTaxRulePackCalculator::keepLawOfContext() {
  // Either mismatch is enough for a new law: packs projected at another inflation would carry
  // wrong amounts, and a law that leaves out a filing status can't serve a context that reads it.
  // The new law is this calculator's own; other holders of the old pointer keep theirs.
  if (law_->inflation() != context_.taxInflation() ||
      !law_->filingStatuses().containsAll(filingStatusesReadBy(context_))) {
    law_ = std::make_shared<const UsTaxLaw>(law_->sources(), context_.taxInflation());
  }
}

std::vector<EntityPtr> UsTaxRulePackCalculator::calculate(const DateTime& time,
                                                          const std::vector<EntityPtr>& entities) const {
  // A year without entities gives an empty list, whereas calculateFromBreakdown on an empty
  // breakdown still gives an income tax of zero. The exception is a negative income adjustment for
  // the context's region, which is let through to the full evaluation. Without a region, or
  // without an entry for it, the adjustment stays 0 and the list is empty.
  if (entities.empty()) {
    double adjustment = 0;
    if (context_.residency.regionCode) {
      // The region code is normalized first so that its spelling in the context doesn't decide
      // whether the entry is found.
      const double* found = context_.stateIncomeAdjustments().find(normalizedCode(*context_.residency.regionCode));
      if (found) adjustment = *found;
    }
    if (adjustment >= 0) return {};
  }
  auto breakdown = UsaIncomeBreakdown::fromEntities(context_.nonQualifiedDividendEntityIds, entities,
                                                    context_.section199aQualifiedDividendEntityIds);
  return calculateFromBreakdown(*breakdown, time);
}

std::vector<EntityPtr> UsTaxRulePackCalculator::calculateFromBreakdown(const UsaIncomeBreakdown& breakdown,
                                                                       const DateTime& time) const {
  return evaluate(breakdown, time, UsTaxEntityOutput::withEntities).entities;
}

UsTaxLiabilityQuote UsTaxRulePackCalculator::calculateSettlementQuoteFromBreakdown(
    std::shared_ptr<const UsaIncomeBreakdown> breakdown, const DateTime& time) const {
  // Evaluated before the return statement, because the breakdown it reads is moved into the quote
  // there.
  UsTaxLiabilityFigures figures = evaluate(*breakdown, time, UsTaxEntityOutput::figuresOnly).figures;
  // The quote gets the address of this calculator but a shared pointer to the breakdown, so the
  // calculator has to outlive the quote.
  return {.figures = std::move(figures), .calculator = this, .breakdown = std::move(breakdown), .time = time};
}

UsTaxCalculationResult UsTaxRulePackCalculator::calculateSettlementFromBreakdown(const UsaIncomeBreakdown& breakdown,
                                                                                 const DateTime& time,
                                                                                 UsTaxEntityOutput output) const {
  return evaluate(breakdown, time, output);
}

TaxSettlementQuote UsTaxRulePackCalculator::quoteSettlement(const TaxSettlementRequest& request) const {
  const TaxSettlementInput& input = request.input;
  // The trial's additions go into an adjusted breakdown, and the one kept in memory stays that of
  // the records alone for the next trial. The early part of a draw is stated beside
  // fundingOrdinaryIncome, not on top of it: wages of 20,000 and a draw of 10,000, all of it
  // early, make 30,000 of ordinary income, not 40,000.
  UsaIncomeBreakdownPtr breakdown =
      yearBreakdown(request.records, request.memory)
          ->withSettlementAdjustments(input.additionalOrdinaryIncome + input.fundingOrdinaryIncome,
                                      {.shortTermCapitalGain = input.shortTermGain,
                                       .longTermCapitalGain = input.longTermGain,
                                       .earlyDistributionIncome = input.fundingEarlyDistribution});
  // A contribution changes the context and not the breakdown, so it needs a calculator of its own.
  // The pointer stays null without one, and this calculator prices the trial with the caches it
  // has already filled.
  std::shared_ptr<const UsTaxRulePackCalculator> contributed;
  if (request.contribution.isMade()) {
    contributed = withContribution(*request.contribution.userId, request.contribution.amount);
  }
  const UsTaxRulePackCalculator& pricing = contributed ? *contributed : *this;
  UsTaxCalculationResult result = pricing.evaluate(*breakdown, request.time, usOutputOf(request.output));
  TaxSettlementQuote quote = quoteOfFigures(result.figures);
  // With figuresOnly neither optional is set, which tells the caller that it has to ask for
  // entities or expenses separately.
  if (request.output == TaxSettlementOutput::withExpenseFigures) {
    quote.expenseFigures = std::move(result.expenseFigures);
  } else if (request.output == TaxSettlementOutput::withBareEntities) {
    quote.taxEntities = std::move(result.entities);
  }
  // Moved only now that the evaluation above is done with it. settlementEntities and
  // settlementExpenseFigures read it back through breakdownOf.
  quote.basis = std::move(breakdown);
  // Null means that this calculator priced the trial. Otherwise later calls for the quote must go
  // to pricedBy, because the contribution exists in that calculator's context alone.
  quote.pricedBy = std::move(contributed);
  return quote;
}

std::vector<EntityPtr> UsTaxRulePackCalculator::settlementEntities(const TaxSettlementQuote& quote,
                                                                   const DateTime& time, bool withDetails) const {
  // Evaluates the quote's breakdown afresh, so `time` should be the one it was priced at: a
  // context without a tax year takes the year from it.
  const UsTaxEntityOutput output = withDetails ? UsTaxEntityOutput::withEntities : UsTaxEntityOutput::withBareEntities;
  return evaluate(breakdownOf(quote), time, output).entities;
}

TaxExpenseFigures UsTaxRulePackCalculator::settlementExpenseFigures(const TaxSettlementQuote& quote,
                                                                    const DateTime& time) const {
  return evaluate(breakdownOf(quote), time, UsTaxEntityOutput::withExpenseFigures).expenseFigures;
}

std::optional<FederalOrdinaryBracketRoomPreview> UsTaxRulePackCalculator::ordinaryBracketRoom(
    const TaxYearRecords& records, TaxYearRecordsMemory& memory, int64_t year, double targetRate) const {
  return federalOrdinaryBracketRoom(context_, taxYearFor(year), *yearBreakdown(records, memory), targetRate);
}

UsaIncomeBreakdownPtr UsTaxRulePackCalculator::yearBreakdown(const TaxYearRecords& records,
                                                             TaxYearRecordsMemory& memory) const {
  // Only this calculator keeps a digest in a year's memory: it is a breakdown.
  const bool sameSets = sameIds(memory.nonQualifiedDividendIds, context_.nonQualifiedDividendEntityIds) &&
                        sameIds(memory.section199aDividendIds, context_.section199aQualifiedDividendEntityIds);
  // Just the dividend id sets are compared, not the records, so the digest must already have been
  // reset when the records have changed. Fresh memory passes the comparison if the context names
  // no dividends, hence the test for a digest as well.
  if (memory.digest && sameSets) return std::static_pointer_cast<const UsaIncomeBreakdown>(memory.digest);
  // The id sets are stored together with the new digest, since a later call judges by them whether
  // the digest may be reused.
  if (!sameSets) {
    memory.nonQualifiedDividendIds = context_.nonQualifiedDividendEntityIds;
    memory.section199aDividendIds = context_.section199aQualifiedDividendEntityIds;
  }
  UsaIncomeBreakdownPtr breakdown = UsaIncomeRecordFold::ofYear(records, context_.nonQualifiedDividendEntityIds,
                                                                context_.section199aQualifiedDividendEntityIds);
  memory.digest = breakdown;
  return breakdown;
}

std::shared_ptr<const UsTaxRulePackCalculator> UsTaxRulePackCalculator::withContribution(const std::string& userId,
                                                                                         double amount) const {
  RetirementContributions contributions = context_.perUserRetirementContributions;
  // Added to what the context already holds for the user, not put in its place.
  contributions[userId][RetirementContributionType::traditional401k] += amount;
  // householdYear_ isn't handed on, so the new calculator works out the household's figures from
  // the changed context.
  return std::make_shared<const UsTaxRulePackCalculator>(
      context_.copyWith({.perUserRetirementContributions = std::move(contributions)}), law_);
}

FederalOrdinaryBracketRoomPreview UsTaxRulePackCalculator::previewAdditionalOrdinaryIncomeToBracketTop(
    const std::shared_ptr<const UsaIncomeBreakdown>& breakdown, int64_t year, double targetRate) const {
  return federalOrdinaryBracketRoom(context_, taxYearFor(year), *breakdown, targetRate);
}

std::unique_ptr<const YearTaxCalculatorSource> UsTaxRulePackCalculator::yearCalculatorSource() const {
  return std::make_unique<const UsYearTaxCalculatorSource>(*this);
}

std::optional<double> UsTaxRulePackCalculator::retirementContributionLimitFor(int64_t age, int64_t year) const {
  return law_->retirementContributionLimitFor(age, year);
}

std::shared_ptr<const TaxRulePack> UsTaxRulePackCalculator::rulePackForYear(
    int64_t year, const std::optional<std::string>& regionCode, const std::optional<std::string>& localityCode) const {
  return law_->rulePackForYear(year, regionCode, localityCode);
}

const UsTaxYear& UsTaxRulePackCalculator::taxYearFor(int64_t year) const {
  if (const auto found = caches_.taxYears.find(year); found != caches_.taxYears.end()) return found->second;
  // Household figures are good for their own year alone; for another year null is passed and
  // UsTaxYear::of works them out from the context.
  std::shared_ptr<const UsHouseholdYear> household =
      householdYear_ && householdYear_->year == year ? householdYear_ : nullptr;
  return caches_.taxYears.emplace(year, UsTaxYear::of(context_, rulePackForYear(year), year, std::move(household)))
      .first->second;
}

// The context must have a region, which evaluate checks first: without one the lookup would be the
// same as the one for the federal pack.
const TaxRulePack& UsTaxRulePackCalculator::statePackFor(int64_t year) const {
  if (const auto found = caches_.statePacks.find(year); found != caches_.statePacks.end()) return *found->second;
  return *caches_.statePacks.emplace(year, rulePackForYear(year, context_.residency.regionCode)).first->second;
}

const TaxRulePack* UsTaxRulePackCalculator::localPackFor(int64_t year) const {
  // Two optionals are nested here: an empty outer one means that the context hasn't been asked
  // yet, an empty inner one that it was asked and has no locality. The question is thus put once
  // even when the answer is none.
  if (!caches_.localJurisdiction) caches_.localJurisdiction = context_.localJurisdictionKey();
  const std::optional<TaxJurisdictionKey>& key = *caches_.localJurisdiction;
  if (!key || !isLocalJurisdictionSupported(law_->repository(), *key, caches_.localJurisdictionSupported)) {
    return nullptr;
  }
  // The year is enough as a key, because the locality is fixed by the context.
  if (const auto found = caches_.localPacks.find(year); found != caches_.localPacks.end()) return found->second.get();
  return caches_.localPacks.emplace(year, rulePackForYear(year, key->region(), key->locality())).first->second.get();
}

UsTaxCalculationResult UsTaxRulePackCalculator::evaluate(const UsaIncomeBreakdown& breakdown, const DateTime& time,
                                                         UsTaxEntityOutput output) const {
  // The context's own tax year wins over that of the event: a context for 2027 is taxed under 2027
  // rules even when `time` lies in 2025.
  const UsTaxYear& taxYear = taxYearFor(context_.taxYear ? *context_.taxYear : time.year());
  const FederalTaxComputation computation = computeFederalComputation(context_, taxYear, breakdown);
  // The federal, state and local steps all read this one bundle, so they work from the same
  // federal computation.
  const UsTaxEvaluation evaluation{context_, taxYear, breakdown, computation, time, output};
  TaxEntityCalculation federal =
      calculateFederal(evaluation, assessIrmaa(context_, *taxYear.federalPack, taxYear.year, caches_.irmaa));

  UsTaxCalculationResult result{
      .figures =
          {
              .totalLiability = federal.totalLiability,
              .irmaaSurcharge = federal.irmaaSurcharge,
              .taxableOrdinaryIncome = computation.taxableOrdinaryIncome,
              .federalAgi = computation.federalAgi,
              .federalCapitalGainOrLoss = computation.federalCapitalGainOrLoss,
              .capitalLossCarryforward = computation.capitalLossCarryforward,
          },
      .entities = std::move(federal.entities),
      .expenseFigures = std::move(federal.expenseFigures),
  };
  const auto& regionCode = context_.residency.regionCode;
  // Without a region the result is the federal part alone, and the state carryforward fields keep
  // their defaults.
  if (!regionCode || regionCode->empty()) return result;

  UsTaxLiabilityFigures& figures = result.figures;
  const TaxRulePack& statePack = statePackFor(taxYear.year);
  const TaxEntityCalculation state = calculateState(evaluation, statePack, caches_.pipelines);
  figures.totalLiability += state.totalLiability;
  const TaxEntityCalculation earlyDistributions = calculateStateEarlyDistributionTax(evaluation, statePack);
  figures.totalLiability += earlyDistributions.totalLiability;
  // Appended before the state's income tax although it is computed after it. The order of the
  // appends is the order of the output: federal, early distributions, state, local.
  append(result, earlyDistributions);
  figures.stateCapitalLossCarryforward = state.stateCapitalLossCarryforward;
  // The region is named only when the pack has a rule for state capital losses, so a carryforward
  // amount can come without one.
  if (statePack.unindexed->stateCapitalLoss && statePack.unindexed->region) {
    figures.stateCapitalLossCarryforwardRegion = toUpperAscii(*statePack.unindexed->region);
  }
  append(result, state);

  if (const TaxRulePack* localPack = localPackFor(taxYear.year)) {
    // The local step takes the state's result as input, so the state has to be computed first.
    const TaxEntityCalculation local = calculateLocal(evaluation, *localPack, state);
    append(result, local);
    figures.totalLiability += local.totalLiability;
  }
  return result;
}

}  // namespace kestrova::engine
