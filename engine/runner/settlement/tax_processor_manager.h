#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/function_ref.h"
#include "engine/base/ordered_map.h"
#include "engine/base/utc_year_span.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/settlement/cash_policy_booking.h"
#include "engine/runner/settlement/cash_policy_settlement_effects.h"
#include "engine/runner/settlement/creditable_distributions.h"
#include "engine/runner/settlement/record_period_income.h"
#include "engine/runner/settlement/tax_portfolio_funding.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/run_state.h"
#include "engine/runner/state/run_state_scratch.h"
#include "engine/runner/state/tax_cash_move.h"
#include "engine/runner/state/withdrawal_index.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/federal_ordinary_bracket_room_preview.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_deferred_distribution_kind.h"
#include "engine/tax/tax_expense_figure.h"
#include "engine/tax/tax_funding_liquidation_result.h"
#include "engine/tax/tax_settlement_preview.h"
#include "engine/tax/tax_year_records.h"
#include "engine/tax/tax_year_records_memory.h"
#include "engine/tax/taxable_aggregation_key.h"
#include "engine/tax/taxable_bucket_slot.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"
#include "engine/tax/taxable_sum.h"

namespace kestrova::engine {

class RetirementWithdrawalGate;

// Makes the texts of a flow's record; called at most once, and only when the record is kept.
using RecordTextsMaker = FunctionRef<TaxableRecordTexts()>;

// The year's calculator and the room it sees for more ordinary income below the top of a federal
// bracket, over the year's records so far.
struct YearBracketRoom {
  TaxCalculatorPtr calculator;
  FederalOrdinaryBracketRoomPreview room;
};

// What settling one tax year gives back to the run.
struct TaxEventProcessingResult {
  // The year's tax entities; empty unless the run keeps detail.
  std::vector<EntityPtr> taxEntities;
  // Those of a calculator that keeps its expenses as figures, as figures, for a run that keeps only what summaries
  // read; they come before the entities.
  TaxExpenseFigures taxExpenseFigures;
  std::optional<double> federalMagi;
  std::optional<std::string> stateCarryforwardRegionCode;
  CapitalLossCarryforward stateCarryforward;
  CapitalLossCarryforward federalCarryforward;
  double settledTax = 0;
  // Stage timings in microseconds.
  int64_t inputMicros = 0;
  int64_t calculationMicros = 0;
  int64_t fundingMicros = 0;
};

struct TaxProcessorManagerParams {
  // The run's tables; they outlive the manager.
  const AccountTables* accounts = nullptr;
  // The run's resolver, whose revision changes whenever the tables do: a year resolves over its
  // tables as they stand when the year's processor is made. Without it the tables never change.
  // It outlives the manager.
  const EntityAccountResolver* runResolver = nullptr;
  TaxCalculatorPtr defaultCalculator;
  std::function<TaxCalculatorPtr(int64_t year)> calculatorForYear;
  // The cash policy's settlement pass, when the policy needs one: on the run's state at the tax
  // event, booking what it does, and on copies in a preview, booking nothing.
  std::function<CashPolicySettlementEffects(RunState& state, const DateTime& time, const CashPolicyBooking& booking)>
      cashPolicySettlement;
  bool enableExecutionDiagnostics = false;
  std::shared_ptr<const ExpenseWithdrawalPolicy> withdrawalPolicy;
  // The ids of `withdrawalPolicy` numbered by the set-up, which outlives the manager; a settlement
  // that pays from the portfolio reads them.
  const NumberedWithdrawalPolicy* numberedWithdrawalPolicy = nullptr;
  const RetirementWithdrawalGate* retirementGate = nullptr;
  // The plan invests automatically or keeps an active cash band.
  bool tracksBasis = false;
  // What becomes of a tax payment's shortfall, on the run's state and on a preview's copies;
  // without it every shortfall fails.
  ShortfallCover coverShortfall;
  // The records keep their texts (ids, names, the reporter's details) for records(). Without,
  // a year keeps only the sums its taxes read, unless its calculator reads the texts: a
  // calculator of entities, or one that names dividends by id.
  bool keepsRecordTexts = true;
};

// What a year's processor shares with the run's other processors; all of it outlives the
// processor.
struct TaxProcessorSetup {
  const TaxProcessorManagerParams* params = nullptr;
  // TaxProcessor::keepsTexts(*params).
  bool keepsTexts = true;
  // Previews work on copies leased from here.
  RunStateScratch* scratch = nullptr;
  // Resolves over the tables as they were when the processor was made.
  EntityAccountResolver* resolver = nullptr;
  // Fundings list their candidates in the index, keep their strategies' targets in the target
  // lists and work in the sale lists.
  WithdrawalIndex* withdrawalIndex = nullptr;
  TaxPortfolioFunding::KeptTargetLists* fundingTargets = nullptr;
  TaxPortfolioFunding::SaleLists* fundingSales = nullptr;
};

// The taxable records of one calendar year of a run, settled at the year's tax event.
class TaxProcessor {
 public:
  TaxProcessor(int64_t year, const TaxProcessorSetup& setup);
  // Makes the processor equal to a new one made with these arguments, keeping its storage.
  void reset(int64_t year, const TaxProcessorSetup& setup);
  // Whether processors made with `params` keep their records' texts: asked for, or read by the
  // calculator.
  static bool keepsTexts(const TaxProcessorManagerParams& params);
  // Forgets the year's records, withholding and totals, keeping their storage; the processor is
  // then fit only to be reset.
  void clear();

  int64_t year() const { return year_; }
  // Keeps the record, merged into its bucket where it has one; ignored once the year is settled.
  // Takes the record's texts over: a record handed over as a temporary is not copied.
  void consumeAction(RecordPeriodIncome record, const DateTime& time);
  // Folds the flow as consumeAction folds its record, making the record's texts only when they
  // are kept and the flow opens a bucket or is kept on its own.
  void consumeFlow(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts);
  // The same for a flow of the bucket `slot` stands for: the bucket at the slot's place is taken
  // without a search when the slot was placed in this year's sums and the bucket has the flow's
  // kinds; the slot is then left at the flow's bucket. Most flows of a source join the bucket it
  // booked into last, which is done here, where the source makes the call.
  void consumeFlow(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts, TaxableBucketSlot& slot) {
    if (slot.sumsStamp == sumsStamp_ && !isSettled_ && bucketSums_[slot.place].kindsCode == flow.bucketCode()) {
      addToTotals(flow);
      bucketSums_[slot.place].add(flow.amount, time);
      return;
    }
    consumeFlowLookingForItsBucket(flow, time, makeTexts, slot);
  }
  // Adds tax withheld in the year; amounts of 0 or less are ignored. Counts also after settlement.
  void recordWithholding(double amount);
  // Settles the year: computes the tax consistent with the income its own payment produces, less
  // withholding, and pays it from the portfolio through `withdraw` and sales of holdings, or
  // refunds through `deposit`. Fails before anything changes when the bill cannot be funded: with
  // the funding's InsufficientFundsError, or a StateError when the settlement does not converge.
  TaxEventProcessingResult handleTaxEvent(const TaxEvent& event, RunState& state, const TaxCashMove& deposit,
                                          const TaxCashWithdrawal& withdraw);
  // The settlement of the year at `time` worked out on copies of the state's entities, cost basis
  // and holding ledgers: the state stays as it is. `additionalOrdinaryIncome` above 0.01
  // is taxed as extra ordinary income and keeps the last-resort accounts closed;
  // `calculatorOverride` replaces the year's calculator. Throws StateError when no liability is
  // found within 32 iterations.
  TaxSettlementPreview previewSettlement(const RunState& state, const DateTime& time, bool retainDerived,
                                         double additionalOrdinaryIncome = 0,
                                         const TaxCalculatorPtr& calculatorOverride = nullptr);
  // The year's calculator, asked anew on every use.
  TaxCalculatorPtr calculator() const;
  // What the year's calculator sees as room below the top of the federal bracket of
  // `targetRate`; none for a calculator without brackets.
  std::optional<YearBracketRoom> ordinaryBracketRoom(double targetRate);

  // The sum of the year's taxable income, dividend, interest and gain records; kept only when the
  // run tracks its taxable basis.
  double taxableBasisTotal() const { return taxableBasisTotal_; }
  double withholdingTotal() const { return withholdingTotal_; }
  // Taxable distributions out of tax-deferred accounts, and the part of them that owes the
  // early-distribution tax.
  double retirementDistributionTotal() const { return retirementDistributionTotal_; }
  double earlyDistributionTotal() const { return earlyDistributionTotal_; }
  bool isSettled() const { return isSettled_; }
  // The records kept one by one in arrival order, then the bucket records in order of first
  // arrival; without their texts (but a bucket's id) when the processor keeps none.
  std::vector<TaxableRecord> records() const;
  // The year's records as its calculator reads them, and what the calculator worked out of them
  // so far, which it reads again at the year's later previews.
  TaxYearRecords yearRecords() const;
  TaxYearRecordsMemory& recordsMemory() { return recordsMemory_; }

 private:
  TaxPortfolioFunding funding();
  // previewSettlement drawing its trials through `funding`.
  TaxSettlementPreview previewSettlementThrough(TaxPortfolioFunding& funding, const RunState& state,
                                                const DateTime& time, bool retainDerived,
                                                double additionalOrdinaryIncome,
                                                const TaxCalculatorPtr& calculatorOverride);

  // Adds the flow to the year's totals, and forgets the figures worked out of the flows so far.
  void addToTotals(const TaxableFlow& flow) {
    if (setup_.params->tracksBasis && flow.countsTowardTaxableBasis()) taxableBasisTotal_ += flow.amount;
    if (const double distribution = flow.retirementDistributionAmount(); distribution != 0) {
      retirementDistributionTotal_ += distribution;
      if (flow.earlyDistribution) earlyDistributionTotal_ += distribution;
    }
    recordsMemory_.forgetRecords();
  }
  // consumeFlow when the slot's place does not hold the flow's bucket.
  void consumeFlowLookingForItsBucket(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts,
                                      TaxableBucketSlot& slot);
  // consumeFlowLookingForItsBucket for a flow of an unsettled year that has a bucket to look for
  // or is kept on its own. Out of line, so that a dividend of a year without texts, which has no
  // bucket, is folded without the set-up the search needs.
  [[gnu::noinline]] void consumeFlowIntoItsBucket(const TaxableFlow& flow, const DateTime& time,
                                                  RecordTextsMaker makeTexts, TaxableBucketSlot& slot);
  // The place of the bucket sum of `flow`, whose bucket code is `code`; kNoPlace when no flow
  // opened it yet.
  size_t findBucket(const TaxableFlow& flow, uint32_t code) const;
  // Adds a dividend to the year's totals and to the loose sum of the year's dividends that count,
  // or of those that do not.
  void foldDividend(const TaxableFlow& flow, const DateTime& time) {
    addToTotals(flow);
    const bool counts = flow.counts();
    const size_t place = counts ? countingDividendsPlace_ : otherDividendsPlace_;
    if (place == kNoPlace) {
      openDividendSum(flow, time, counts);
    } else {
      looseSums_[place].add(flow.amount, time);
    }
    if (counts && !isNegligibleTaxAmount(flow.amount)) {
      foldedDividends_ += flow.amount;
      hasFoldedDividends_ = true;
    }
  }
  // Opens the loose sum of the year's dividends that count, or of those that do not, at `flow`.
  void openDividendSum(const TaxableFlow& flow, const DateTime& time, bool counts);
  int64_t year_;
  TaxProcessorSetup setup_;
  // The flows kept one by one in arrival order, and the bucket sums in order of first arrival. A
  // year has a few buckets, so a look through their kinds codes finds one sooner than hashing
  // their texts would.
  std::vector<TaxableSum> looseSums_;
  std::vector<TaxableSum> bucketSums_;
  // The sums' stamp, new at every reset; slots placed in them carry it.
  uint64_t sumsStamp_;
  // A year without texts names no dividend, so it folds its dividends as they come into two loose
  // sums, placed where the first of each arrived: those that count, and those that do not. The
  // dividends are the only loose flows any tax reads, so a tax adds the counting sum exactly as it
  // would have added its dividends one by one.
  static constexpr size_t kNoPlace = TaxYearRecords::kNoPlace;
  size_t countingDividendsPlace_ = kNoPlace;
  size_t otherDividendsPlace_ = kNoPlace;
  // The counting dividends without the negligible ones, which calculators pass over, summed as
  // they came; whether there was any.
  double foldedDividends_ = 0;
  bool hasFoldedDividends_ = false;
  double withholdingTotal_ = 0;
  double taxableBasisTotal_ = 0;
  double retirementDistributionTotal_ = 0;
  double earlyDistributionTotal_ = 0;
  bool isSettled_ = false;
  // What the year's calculator worked out of the records so far.
  TaxYearRecordsMemory recordsMemory_;
};

// One tax processor per calendar year of a run, made on first use.
class TaxProcessorManager {
 public:
  // What a run's tax years leave to the next run on the scratch, so that their vectors and tables
  // need not be allocated again.
  struct Scratch {
    // Cleared, enough for the years of the longest runs.
    std::vector<std::unique_ptr<TaxProcessor>> spareProcessors;
    // The storage of the processors' list and of the kept targets.
    std::vector<std::unique_ptr<TaxProcessor>> processors;
    TaxPortfolioFunding::KeptTargetLists fundingTargets;
  };

  explicit TaxProcessorManager(TaxProcessorManagerParams params, Scratch* scratch = nullptr);
  // The processors keep a reference to the manager's settings.
  TaxProcessorManager(const TaxProcessorManager&) = delete;
  TaxProcessorManager& operator=(const TaxProcessorManager&) = delete;
  // Hands its processors, cleared, to the scratch's next run.
  ~TaxProcessorManager();

  TaxProcessor& forYear(int64_t year);
  // The processor of `time`'s year. Almost every flow goes to the last year used, so that case
  // is worked out here, where the flow's source makes the call.
  TaxProcessor& forTime(const DateTime& time) {
    // A UTC time inside the last year used is placed without working out its calendar date.
    if (lastUsed_ != nullptr && time.isUtc()) {
      const int64_t micros = time.microsecondsSinceEpoch();
      if (lastUsedYear_.contains(micros)) return *lastUsed_;
    }
    return forYearOf(time);
  }
  // Hands the record, or the flow, to the processor of `time`'s year.
  void consumeAction(RecordPeriodIncome record, const DateTime& time);
  void consumeFlow(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts) {
    forTime(time).consumeFlow(flow, time, makeTexts);
  }
  void consumeFlow(const TaxableFlow& flow, const DateTime& time, RecordTextsMaker makeTexts, TaxableBucketSlot& slot) {
    forTime(time).consumeFlow(flow, time, makeTexts, slot);
  }
  void recordWithholding(const DateTime& time, double amount);
  // Totals rmdCreditable distributions by year and by the account's place among the keys of the
  // run's accounts table; anything else, and a draw from outside the table, is ignored.
  void recordTaxDeferredDistribution(const DateTime& time, size_t accountPlace, TaxDeferredDistributionKind kind,
                                     double amount);
  TaxCalculatorPtr calculatorFor(int64_t year) const { return params_.calculatorForYear(year); }
  // The year's calculator and the room it sees below the top of the federal bracket of
  // `targetRate`; none without records, withholding or a query for the year, or when its
  // calculator has no brackets. Makes no processor.
  std::optional<YearBracketRoom> ordinaryBracketRoom(int64_t year, double targetRate);
  const TaxCalculatorPtr& defaultCalculator() const { return params_.defaultCalculator; }
  // The working copies of the run's holdings that previews and conversion candidates share.
  RunStateScratch& scratch() { return scratch_; }
  // By year and account place: what counts as distributed toward the year's required minimum.
  const CreditableDistributions& creditableDistributions() const { return creditableDistributions_; }

 private:
  // Kept out of line: working out a calendar date would make forTime too big to inline.
  [[gnu::noinline]] TaxProcessor& forYearOf(const DateTime& time) { return forYear(time.year()); }
  // A processor an earlier run on the scratch left, cleared; null when there is none.
  std::unique_ptr<TaxProcessor> takeSpareProcessor();
  // Where the processor of `year` is, or would go, among the processors.
  std::vector<std::unique_ptr<TaxProcessor>>::iterator placeOfYear(int64_t year);
  // A resolver over the tables as they are now. Its answers depend only on the tables, so the
  // processors made while the tables stay the same share one.
  EntityAccountResolver& resolverForCurrentTables();

  TaxProcessorManagerParams params_;
  // TaxProcessor::keepsTexts(params_), worked out once for every year.
  bool keepsRecordTexts_;
  RunStateScratch scratch_;
  // One per revision of the tables that processors were made at, the latest last: the first,
  // which most runs keep to their end, in place. Declared before the processors, which use them.
  std::optional<EntityAccountResolver> firstResolver_;
  std::vector<std::unique_ptr<EntityAccountResolver>> laterResolvers_;
  uint64_t latestResolverRevision_ = 0;
  // The candidates of the processors' fundings, kept while the holdings keep their keys and the
  // processors their resolver.
  WithdrawalIndex withdrawalIndex_;
  // The targets of the fundings' strategies, kept with the index they point into.
  TaxPortfolioFunding::KeptTargetLists fundingTargets_;
  // The lists every funding's payments work in: a run pays one settlement at a time.
  TaxPortfolioFunding::SaleLists fundingSales_;
  // In year order; a run makes them year after year, so a new one mostly goes last.
  std::vector<std::unique_ptr<TaxProcessor>> processors_;
  // Where the processors and the lists' storage go back to; none for those of this run alone.
  Scratch* runScratch_;

  // Almost every record of a stretch of the run goes to the same year.
  TaxProcessor* lastUsed_ = nullptr;
  UtcYearSpan lastUsedYear_;
  CreditableDistributions creditableDistributions_;
};

}  // namespace kestrova::engine
