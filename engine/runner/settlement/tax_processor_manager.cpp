/*
 * Gathers a year's taxable flows and withholding into running sums, then settles the tax by
 * searching for a payment that covers the tax its own funding creates. The manager keeps one
 * processor per year, sorted by year, and lends each of them its resolvers, funding caches and
 * scratch state. Flows must arrive before the tax event, because a settled year drops later ones.
 * handleTaxEvent first previews on copies of the run state, then repeats the refund, payment and
 * cash policy pass on the real state. At the end of a run, processors go back to the run's scratch
 * for reuse.
 */
#include "engine/runner/settlement/tax_processor_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "engine/runner/settlement/settlement_quote_memo.h"
#include "engine/runner/settlement/settlement_search.h"
#include "engine/runner/settlement/tax_portfolio_funding.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_state_scratch.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/tax_settlement_input.h"
#include "engine/tax/tax_settlement_request.h"

namespace kestrova::engine {
namespace {

// One cent. When a settlement is booked, an amount at or below it moves no money and makes no
// credit; the comparisons treat exactly 0.01 as nothing.
constexpr double kMoneyTolerance = 0.01;
// Spare processors a scratch keeps: enough for the years of the longest runs.
constexpr size_t keptSpareProcessors = 128;

// The whole withholding of the year as a negative expense; none when nothing was withheld or no
// income tax is due.
EntityPtr buildWithholdingCredit(const DateTime& time, int64_t year, double incomeTaxLiability, double withholding) {
  // The credit isn't capped at the tax: with 5000 withheld and 3000 of income tax it is still
  // -5000, and the excess 2000 comes back separately as a refund.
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

// What a funding trial adds to the year's income, and the retirement contribution a cash
// policy pass made with it.
struct SettlementFundingIncome {
  double ordinaryIncome = 0;
  double earlyDistribution = 0;
  double shortTermGain = 0;
  double longTermGain = 0;
  // Stays empty unless a cash policy pass names a user; the calculator then gets a null user id.
  std::optional<std::string> contributionUserId;
  double contribution = 0;
};

// What was made of a quote must add up to its liability to the cent.
void requireLiability(const TaxSettlementQuote& quote, double madeSum, int64_t year) {
  // Both sides are rounded to whole cents before they are compared. 100.001 and 100.004 agree as
  // 10000, but 100.004 and 100.006 become 10000 and 10001 and throw, although they lie closer
  // together than a cent.
  if (std::round(madeSum * 100) != std::round(quote.totalLiability * 100)) {
    throw StateError("Tax settlement liability quote did not match its materialized result for " +
                     std::to_string(year) + ".");
  }
}

// The tax entities of `quote`, which `calculator` priced; those it priced itself carry their
// details only when asked.
std::vector<EntityPtr> entitiesOf(const TaxSettlementQuote& quote, const TaxCalculator& calculator,
                                  const DateTime& time, int64_t year, bool withDetails) {
  // A quote may name the calculator that priced it, and only that one is asked to build its
  // entities; the caller's calculator is the fallback.
  const TaxCalculator& pricedBy = quote.pricedBy ? *quote.pricedBy : calculator;
  // Entities already built with the quote are used as they are, so withDetails matters only when
  // they are built here.
  std::vector<EntityPtr> entities =
      quote.taxEntities ? *quote.taxEntities : pricedBy.settlementEntities(quote, time, withDetails);
  double sum = 0;
  for (const EntityPtr& entity : entities) sum += entity->value;
  requireLiability(quote, sum, year);
  return entities;
}

// The same for a quote's expenses as figures, moved out of the quote.
TaxExpenseFigures takeExpenseFiguresOf(TaxSettlementQuote& quote, const TaxCalculator& calculator, const DateTime& time,
                                       int64_t year) {
  const TaxCalculator& pricedBy = quote.pricedBy ? *quote.pricedBy : calculator;
  // The move empties the figures held by the quote, so this can be called once per quote, when the
  // settlement is finished.
  TaxExpenseFigures figures =
      quote.expenseFigures ? std::move(*quote.expenseFigures) : pricedBy.settlementExpenseFigures(quote, time);
  double sum = 0;
  for (const TaxExpenseFigure& expense : figures.expenses) sum += expense.amount;
  requireLiability(quote, sum, year);
  return figures;
}

// The refund of a preview lands in its copied cash, where the cash policy pass sees it.
void depositRefundInto(RunState& scratch, TaxPortfolioFunding& funding, const DateTime& time, double refund) {
  // Works on the copied state only. The refund is added to what the entry holds after the trial's
  // funding; without a cash entry, or with one that isn't a BasicEntity, the copy stays unchanged.
  const std::optional<EntityHandle> entry = funding.refundCash(scratch.entities, time);
  if (entry && dynCast<BasicEntity>(&scratch.entities.fields(*entry)) != nullptr) {
    scratch.entities.setValue(*entry, scratch.entities.value(*entry) + refund);
  }
}

// Works on the size of the amount, so losses survive: -500 stays -500, while 0.004 and -0.004 both
// become 0. The exact zeros let the search test with == whether a funding left anything to tax.
double floored(double amount) {
  return std::abs(amount) > kMoneyTolerance ? amount : 0;
}

// Whole microseconds of `work` when timing is on, else 0.
template <typename Work>
int64_t timed(bool enabled, Work&& work) {
  // The work runs exactly once with timing on or off, so switching diagnostics on can't change a
  // result. An exception from it passes straight through.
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

// Makes a spare processor equal to a new one for another year. The setup must be replaced as well,
// since the old one points into the manager that used the processor before.
void TaxProcessor::reset(int64_t year, const TaxProcessorSetup& setup) {
  year_ = year;
  setup_ = setup;
  clear();
}

// Texts are dropped only when nobody asks for them and a default calculator is there to say that
// it doesn't read them. Without a default calculator they are kept.
bool TaxProcessor::keepsTexts(const TaxProcessorManagerParams& params) {
  return params.keepsRecordTexts || !params.defaultCalculator || params.defaultCalculator->readsRecordTexts();
}

// Empties the sums but leaves year and setup alone, so a cleared processor is not ready for use
// until reset has given it both.
void TaxProcessor::clear() {
  looseSums_.clear();
  bucketSums_.clear();
  sumsStamp_ = newSumsStamp();
  // Both places are indexes into looseSums_, which has just been emptied; an old index would point
  // past its end or at another flow's sum.
  countingDividendsPlace_ = kNoPlace;
  otherDividendsPlace_ = kNoPlace;
  foldedDividends_ = 0;
  hasFoldedDividends_ = false;
  withholdingTotal_ = 0;
  taxableBasisTotal_ = 0;
  retirementDistributionTotal_ = 0;
  earlyDistributionTotal_ = 0;
  // A reused processor that stayed settled would silently drop every flow of its new year.
  isSettled_ = false;
  recordsMemory_.forgetRecords();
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
    // Moves the strings out of the record, so this maker may run only once.
    // consumeFlowIntoItsBucket keeps to that: it makes texts just when it opens a new sum.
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

// The slot is written only when the flow ends in a bucket. For a settled year, a folded dividend
// or a loose sum it stays as the caller passed it.
void TaxProcessor::consumeFlowLookingForItsBucket(const TaxableFlow& flow, const DateTime& time,
                                                  RecordTextsMaker makeTexts, TaxableBucketSlot& slot) {
  if (isSettled_) return;
  // Dividends can be folded together only when no record texts are kept, since a folded sum has no
  // id or name of its own to show.
  if (!setup_.keepsTexts && flow.entityType == EntityType::dividend) {
    foldDividend(flow, time);
    return;
  }
  consumeFlowIntoItsBucket(flow, time, makeTexts, slot);
}

void TaxProcessor::consumeFlowIntoItsBucket(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts,
                                            TaxableBucketSlot& slot) {
  // Added before the flow is placed, so the year's totals don't depend on whether it gets a loose
  // sum, joins a bucket or opens one.
  addToTotals(flow);
  // Delays the making of texts until a sum is opened. A flow that joins an existing bucket never
  // pays for them, and the bucket keeps the texts of its first flow.
  const auto textsIfKept = [&]() -> std::optional<TaxableRecordTexts> {
    if (!setup_.keepsTexts) return std::nullopt;
    return makeTexts();
  };
  const uint32_t code = flow.bucketCode();
  // A flow without a bucket code is never merged: it gets a sum of its own, even if an equal one
  // is already there.
  if (code == TaxableFlow::kNoBucket) {
    looseSums_.emplace_back(flow, nullptr, time, textsIfKept());
    return;
  }
  // The search is linear over the year's buckets. Its cost grows with the number of different
  // buckets, not with the number of flows.
  size_t place = findBucket(flow, code);
  if (place != kNoPlace) {
    bucketSums_[place].add(flow.amount, time);
  } else {
    // Relies on a flow with a bucket code also having a key, because the optional is dereferenced
    // without a check.
    const std::optional<TaxableAggregationKey> key = flow.key();
    // The size before the append is the index of the new bucket: with three buckets present, the
    // fourth gets place 3.
    place = bucketSums_.size();
    bucketSums_.emplace_back(flow, &*key, time, textsIfKept());
  }
  // The stamp ties the place to these sums. After clear has taken a new stamp, an old slot no
  // longer matches, even if its index exists again.
  slot = {.sumsStamp = sumsStamp_, .place = static_cast<uint32_t>(place)};
}

// Notes the index before the sum is appended, so the chosen place points at the new entry.
// Counting and other dividends each have their own place, and neither sum carries texts.
void TaxProcessor::openDividendSum(const TaxableFlow& flow, const DateTime& time, bool counts) {
  (counts ? countingDividendsPlace_ : otherDividendsPlace_) = looseSums_.size();
  looseSums_.emplace_back(flow, nullptr, time, std::nullopt);
}

size_t TaxProcessor::findBucket(const TaxableFlow& flow, uint32_t code) const {
  for (size_t place = 0; place < bucketSums_.size(); ++place) {
    const TaxableSum& bucket = bucketSums_[place];
    // The code is compared first because it is a plain integer; the texts are looked at only for
    // buckets of the same kind.
    if (bucket.kindsCode == code && bucket.holdsTextsOf(flow)) return place;
  }
  return kNoPlace;
}

// Zero and negative amounts are ignored, so the total can only grow until clear resets it.
void TaxProcessor::recordWithholding(double amount) {
  if (amount > 0) withholdingTotal_ += amount;
}

// Builds a new funding at each call, and what one works out isn't seen by the next. Callers that
// fund the same settlement more than once should share one, as handleTaxEvent does.
TaxPortfolioFunding TaxProcessor::funding() {
  const TaxProcessorManagerParams& params = *setup_.params;
  return TaxPortfolioFunding(*params.withdrawalPolicy, *params.accounts, *setup_.resolver, *params.retirementGate,
                             *params.numberedWithdrawalPolicy, params.coverShortfall, setup_.withdrawalIndex,
                             setup_.fundingTargets, params.runResolver ? params.runResolver->tablesRevision() : 0,
                             setup_.fundingSales);
}

TaxCalculatorPtr TaxProcessor::calculator() const {
  return setup_.params->calculatorForYear(year_);
}

// The view reads the live sums, so take a new one after any flow has been consumed instead of
// holding on to an old one.
TaxYearRecords TaxProcessor::yearRecords() const {
  return {.looseSums = looseSums_,
          .bucketSums = bucketSums_,
          .foldedDividendsPlace = countingDividendsPlace_,
          .foldedDividends = foldedDividends_,
          .hasFoldedDividends = hasFoldedDividends_,
          .retirementDistributions = retirementDistributionTotal_,
          .earlyDistributions = earlyDistributionTotal_};
}

std::vector<TaxableRecord> TaxProcessor::records() const {
  return yearRecords().records();
}

std::optional<YearBracketRoom> TaxProcessor::ordinaryBracketRoom(double targetRate) {
  TaxCalculatorPtr calculator = this->calculator();
  std::optional<FederalOrdinaryBracketRoomPreview> room =
      calculator->ordinaryBracketRoom(yearRecords(), recordsMemory_, year_, targetRate);
  if (!room) return std::nullopt;
  // The calculator is moved only after it has worked out the room, and the two travel together, so
  // the caller can go on asking the one that made the figures.
  return YearBracketRoom{.calculator = std::move(calculator), .room = std::move(*room)};
}

// For a preview on its own, with a funding that lives only for this call. The state is const: all
// trial changes go to a copy.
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
  // Extra income of a cent or less, or below zero, counts as none, which also leaves the
  // last-resort accounts open to the funding.
  const double extraIncome = additionalOrdinaryIncome > kMoneyTolerance ? additionalOrdinaryIncome : 0;
  // At most one entry per iteration, for a calculator whose quotes are worth it.
  const bool remembersQuotes = calculator->remembersQuotes();
  SettlementQuoteMemo memo;
  // The quote of the trial under way.
  TaxSettlementQuote current;
  const bool keepEntityDetails = state.keepEntityDetails;
  // A run that keeps only what summaries read keeps the expenses as figures, where the
  // calculator can.
  const bool expenseFiguresKept = retainDerived && state.yieldsAsFigures && calculator->keepsExpenseFigures();
  // A settlement kept without details keeps the entities (or figures) of its last quote. Most
  // end at their first, which builds them along with its figures; a later one is priced once
  // more for them only when it is the last, which costs less than building them at every round.
  const TaxSettlementOutput firstOutput = !retainDerived || keepEntityDetails ? TaxSettlementOutput::figuresOnly
                                          : expenseFiguresKept                ? TaxSettlementOutput::withExpenseFigures
                                                                              : TaxSettlementOutput::withBareEntities;

  // Prices the year's records together with the income one funding trial would add. The first call
  // passes no funding income, giving the tax before any payment is raised.
  const auto evaluate = [&](const SettlementFundingIncome& funded, TaxSettlementOutput output) {
    const TaxSettlementInput input{.additionalOrdinaryIncome = extraIncome,
                                   .fundingOrdinaryIncome = funded.ordinaryIncome,
                                   .fundingEarlyDistribution = funded.earlyDistribution,
                                   .shortTermGain = funded.shortTermGain,
                                   .longTermGain = funded.longTermGain};
    // The memo's key is the input, which doesn't hold the contribution. Two trials with equal
    // gains but different contributions would look alike, so those with a contribution are never
    // recalled or stored under a key.
    const bool memoizable = remembersQuotes && funded.contribution == 0;
    if (memoizable) {
      if (std::optional<TaxSettlementQuote> earlier = memo.recall(input, current)) return std::move(*earlier);
    }
    // Viewed anew at every trial: the view looks into the year's sums as they stand.
    const TaxYearRecords records = yearRecords();
    // The request borrows the records, the input and the user id, all of which must live until
    // quoteSettlement returns.
    const TaxSettlementRequest request{
        .records = records,
        .memory = recordsMemory_,
        .input = input,
        .contribution = {.userId = funded.contributionUserId ? &*funded.contributionUserId : nullptr,
                         .amount = funded.contribution},
        .output = output,
        .time = time};
    // Returned as made, without a move, where nothing is remembered.
    if (!remembersQuotes) return calculator->quoteSettlement(request);
    TaxSettlementQuote quote = calculator->quoteSettlement(request);
    // Hands the outgoing quote to the memo before the caller overwrites current with the new one.
    memo.replace(current, memoizable ? std::optional(input) : std::nullopt);
    return quote;
  };

  current = evaluate({}, firstOutput);
  const double firstSurcharge = current.irmaaSurcharge;
  // Extra income is priced against the accounts open anyway.
  const bool allowLastResort = extraIncome == 0;
  // With a cash policy a trial is needed even when no tax is due, because the pass itself can
  // realise gains or make a contribution that changes the tax.
  const bool hasCashPolicySettlement = static_cast<bool>(setup_.params->cashPolicySettlement);
  std::optional<RunStateScratch::Lease> scratchLease;

  SettlementSearch search = SettlementSearch::from(current.totalLiability, withholdingTotal_);
  // Builds each result of the search. It may move figures out of the quote, so every path calls it
  // once and returns straight after.
  const auto finish = [&](TaxSettlementQuote& evaluation, double amountToPay, double refund,
                          const TaxFundingLiquidationResult& fundingResult, double totalLiability) {
    TaxSettlementPreview preview;
    if (expenseFiguresKept) {
      preview.taxExpenseFigures = takeExpenseFiguresOf(evaluation, *calculator, time, year_);
    } else if (retainDerived) {
      preview.taxEntities = entitiesOf(evaluation, *calculator, time, year_, keepEntityDetails);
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
  // Paying a tax can create more tax: selling to raise 8000 may realise a gain that lifts the
  // liability. Each pass funds the current estimate on a new copy, prices the income this made,
  // and asks the search whether the answer settles or another estimate is needed.
  while (true) {
    if (!search.beginPass()) throw notConverged();
    // For example, an estimate of 12000 with a surcharge of 1000 and 4000 withheld leaves 7000 +
    // 1000 = 8000 to pay. With 15000 withheld the income tax part stops at 0 and the surcharge of
    // 1000 is still due.
    const double estimate = search.estimate;
    // Withholding offsets the income taxes only, never the premium surcharge.
    const double amountToPay = std::max(0.0, estimate - firstSurcharge - withholdingTotal_) + firstSurcharge;
    if (amountToPay <= kMoneyTolerance && !hasCashPolicySettlement) {
      // With a liability of 3000, a surcharge of 500 and 4000 withheld, the income tax is 2500 and
      // 1500 comes back.
      const double refund = std::max(0.0, withholdingTotal_ - std::max(0.0, search.liability - current.irmaaSurcharge));
      return finish(current, 0, refund, {}, estimate);
    }

    // Without a cash move the funding lowers the trial's cash entries itself.
    const TaxCashWithdrawal lowerTrialCash;
    TaxFundingLiquidationResult fundingResult;
    CashPolicySettlementEffects effects;
    std::exception_ptr fundingFailure;
    std::string failureMessage;
    // The funding, then the cash policy pass on what it left; a funding that fails ends the trial.
    const auto fundAndSettle = [&](RunState& trial) {
      // Only a StateError from the funding is caught and kept as the preview's failure. An error
      // from the cash policy pass leaves the preview at once.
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
      if (refund > 0) depositRefundInto(trial, funding, time, refund);
      // The trial pass logs no actions and keeps no derived entities; the real pass in
      // handleTaxEvent does the visible work.
      effects = setup_.params->cashPolicySettlement(trial, time, {.logActions = false, .keepPeriodDerived = false});
    };
    // Leased at the first pass that needs a trial and held for the later ones. A year with nothing
    // to pay and no cash policy never takes it.
    if (!scratchLease) scratchLease.emplace(*setup_.scratch);
    // Copied anew at every pass, so the sales of one trial never leak into the next.
    fundAndSettle(scratchLease->copyOf(state, true));
    if (fundingFailure) {
      // An unfundable tax is reported in the preview instead of thrown, so a caller that only asks
      // can read the reason. handleTaxEvent rethrows it.
      const double refund =
          hasCashPolicySettlement ? std::max(0.0, withholdingTotal_ - current.incomeTaxLiability()) : 0;
      TaxSettlementPreview preview = finish(current, amountToPay, refund, {}, estimate);
      preview.isFundable = false;
      preview.failureMessage = std::move(failureMessage);
      preview.failure = fundingFailure;
      return preview;
    }
    if (hasCashPolicySettlement) {
      // Sales and withdrawals made by the cash policy are taxed in the same year as those of the
      // funding, so both go into the next quote.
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

    // Later quotes carry figures only; finish has the entities built for the last of them, if they
    // are wanted.
    current = evaluate(funded, TaxSettlementOutput::figuresOnly);
    if (search.settlesWith(current.totalLiability)) {
      const double refund =
          hasCashPolicySettlement ? std::max(0.0, withholdingTotal_ - current.incomeTaxLiability()) : 0;
      const double due = std::max(0.0, current.incomeTaxLiability() - withholdingTotal_) + current.irmaaSurcharge;
      // The usual end: the amount due is worked out from the final quote, so it can differ
      // slightly from what this trial paid.
      if (!search.settlingOnCover) return finish(current, due, refund, fundingResult, search.liability);
      // A tax that answers the same funding otherwise has no cover to settle on.
      if (due - amountToPay > kMoneyTolerance) throw notConverged();
      // Here the trial's payment itself is kept. If it paid 1000 and 990 is due, the 10 over
      // becomes the overpayment that is refunded at the end; if 1020 were due, the check above
      // would have thrown.
      TaxSettlementPreview preview = finish(current, amountToPay, refund, fundingResult, search.liability);
      preview.overpayment = std::max(0.0, amountToPay - due);
      return preview;
    }
  }
}

TaxEventProcessingResult TaxProcessor::handleTaxEvent(const TaxEvent& event, RunState& state,
                                                      const TaxCashMove& deposit, const TaxCashWithdrawal& withdraw) {
  const DateTime& time = event.time;
  const bool timing = setup_.params->enableExecutionDiagnostics;
  TaxSettlementPreview preview;
  TaxEventProcessingResult result;
  // The trials and the payment share one funding, which keeps what they work out alike.
  TaxPortfolioFunding funding = this->funding();
  result.calculationMicros =
      timed(timing, [&] { preview = previewSettlementThrough(funding, state, time, state.keepDetail, 0, nullptr); });
  // Thrown before anything in the run state has changed, and with the year still unsettled.
  if (!preview.isFundable) {
    if (preview.failure) std::rethrow_exception(preview.failure);
    throw StateError(preview.failureMessage.value_or("Unable to fund tax settlement."));
  }
  std::vector<EntityPtr>* periodDerived = state.keepDetail ? &state.periodDerived : nullptr;
  // Falls back to the income cash pool when the funding names no entry for refunds, so the money
  // always has somewhere to go.
  const auto refund = [&](double amount) {
    if (amount <= kMoneyTolerance) return;
    const std::optional<EntityHandle> target = funding.refundCash(state.entities, time);
    deposit(target ? *target : state.entities.handles().incomeCashPool(), amount, "Tax refund");
  };
  result.fundingMicros = timed(timing, [&] {
    // The refund is deposited first, so its cash is already there for the payment and the cash
    // policy pass that follow.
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
    // The surcharge is taken off first because withholding counts against income tax only; a year
    // that owes just the surcharge gets no credit.
    if (EntityPtr credit = buildWithholdingCredit(
            time, year_, std::max(0.0, preview.totalLiability - preview.irmaaSurcharge), withholdingTotal_)) {
      result.taxEntities.push_back(std::move(credit));
    }
  }
  // From here on consumeFlow ignores flows for this year. Previews never set this, so a year can
  // be previewed many times and still take income.
  isSettled_ = true;
  result.federalMagi = preview.federalAgi;
  result.stateCarryforwardRegionCode = preview.stateCapitalLossCarryforwardRegion;
  result.stateCarryforward = preview.stateCapitalLossCarryforward;
  result.federalCarryforward = preview.capitalLossCarryforward;
  result.settledTax = preview.totalLiability;
  return result;
}

// keepsRecordTexts_ is worked out from params_, not from the moved-from argument, so params_ must
// stay declared before it in the class.
TaxProcessorManager::TaxProcessorManager(TaxProcessorManagerParams params, Scratch* scratch)
    : params_(std::move(params)), keepsRecordTexts_(TaxProcessor::keepsTexts(params_)), runScratch_(scratch) {
  if (runScratch_ == nullptr) return;
  processors_ = std::move(runScratch_->processors);
  fundingTargets_ = std::move(runScratch_->fundingTargets);
  TaxPortfolioFunding::releaseKeptTargets(fundingTargets_);
}

// Up to 128 cleared processors are handed back and the rest are destroyed: with 120 spares already
// there and 30 processors here, 8 are kept and 22 go. The emptied list returns too, for the next
// manager to take over.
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

// The spare still carries the year and setup of its last use, so it must be reset before anything
// else is called on it.
std::unique_ptr<TaxProcessor> TaxProcessorManager::takeSpareProcessor() {
  if (runScratch_ == nullptr || runScratch_->spareProcessors.empty()) return nullptr;
  std::unique_ptr<TaxProcessor> spare = std::move(runScratch_->spareProcessors.back());
  runScratch_->spareProcessors.pop_back();
  return spare;
}

// Tries the last used year, then the end of the list, and searches only for an earlier year. With
// 2024 and 2026 present, 2025 finds the place of 2026 and is inserted before it, which keeps the
// list sorted.
TaxProcessor& TaxProcessorManager::forYear(int64_t year) {
  if (lastUsed_ != nullptr && lastUsed_->year() == year) return *lastUsed_;
  auto place = processors_.empty() || processors_.back()->year() < year ? processors_.end() : placeOfYear(year);
  if (place == processors_.end() || (*place)->year() != year) {
    // The setup points at members of this manager, so the manager must stay at its address while
    // its processors are in use.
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
  // The list holds pointers, so a later insert shifts only those and the processor stays where it
  // is; lastUsed_ and references already given out remain valid.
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

// Makes a new resolver whenever the tables' revision has changed and keeps the older ones, because
// processors set up earlier still point at them. If the first was made at revision 3, a call at
// revision 5 adds a second, and further calls at 5 reuse it.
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
  // Held by pointer, so that adding another resolver doesn't move the ones already lent out.
  return *laterResolvers_.emplace_back(std::make_unique<EntityAccountResolver>(resolverNow()));
}

std::optional<YearBracketRoom> TaxProcessorManager::ordinaryBracketRoom(int64_t year, double targetRate) {
  const auto found = placeOfYear(year);
  // Asking for bracket room never creates a processor: a year without one gives no answer, not the
  // room of an empty year.
  if (found == processors_.end() || (*found)->year() != year) return std::nullopt;
  return (*found)->ordinaryBracketRoom(targetRate);
}

void TaxProcessorManager::consumeAction(RecordPeriodIncome record, const DateTime& time) {
  forTime(time).consumeAction(std::move(record), time);
}

void TaxProcessorManager::recordWithholding(const DateTime& time, double amount) {
  forTime(time).recordWithholding(amount);
}

void TaxProcessorManager::recordTaxDeferredDistribution(const DateTime& time, size_t accountPlace,
                                                        TaxDeferredDistributionKind kind, double amount) {
  // Only positive RMD-creditable distributions from an account in the table are counted. They add
  // up by calendar year and account place, apart from the processors' taxable sums.
  if (accountPlace == HoldingAccounts::notInTable || amount <= 0 ||
      kind != TaxDeferredDistributionKind::rmdCreditable) {
    return;
  }
  creditableDistributions_.add(time.year(), accountPlace, amount);
}

}  // namespace kestrova::engine
