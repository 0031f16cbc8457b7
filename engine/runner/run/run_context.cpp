/*
 * Holds one run's own state over a set-up it only reads, and uses it to advance a single entity
 * between two instants and to work out the tax facts of a year. The constructor hands out
 * callbacks and pointers into the context, so the context must outlive the parts that hold them. A
 * year's tax facts join the run's inflation assumptions, what earlier years recorded when they
 * settled, and the contributions booked so far. They are gathered anew on each request, so the
 * same year can get another answer after a settlement or a contribution.
 */
#include "engine/runner/run/run_context.h"

#include <utility>

#include "engine/base/civil_days.h"
#include "engine/runner/run/replayed_shortfall.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/stock_calculator.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/span_length.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

namespace {

// Without a user context the gate gets an empty user list. The list is static, so a reference to
// it stays valid after this call returns.
RetirementWithdrawalGate gateOf(const FinancialPlanRunner& setup, const RunAccounts& accounts) {
  static const std::vector<UserProfile> noUsers;
  return RetirementWithdrawalGate(accounts.tables(), accounts.entryAccounts(), accounts.ownership(),
                                  setup.withdrawalPolicy().earlyRetirementWithdrawalMode,
                                  setup.userContext() ? setup.userContext()->users : noUsers, setup.owners());
}

// The calendar years from the plan's start to its end, both counted.
size_t runYearCount(const FinancialPlan& plan) {
  const int64_t years = plan.endDate.toUtc().year() - plan.startDate.year() + 1;
  // A plan from 2026 to 2040 counts 15 years. One that ends in 2024 would give -1, which the cast
  // would turn into a huge size, hence the zero.
  return years > 0 ? static_cast<size_t>(years) : 0;
}

}  // namespace

// Members are initialized in the order the header declares them, and several read earlier ones:
// the gate reads `accounts_`, `annualAmounts_` reads the generators already moved into
// `assumptions_`, and taxProcessorParams tests `cashPolicySettlement_`. Moving a declaration can
// therefore make one read a member not yet built. `defaultTaxCalculator_` aliases an empty
// shared_ptr, so it keeps nothing alive and the set-up must outlive the run.
RunContext::RunContext(const FinancialPlanRunner& setup, std::vector<AssumptionGeneratorPtr> assumptionGenerators,
                       CashPolicySettlementHook cashPolicySettlement, bool keepsRecordTexts, RunScratch* scratch)
    : setup_(setup),
      occurrenceWindows_(scratch != nullptr ? &scratch->schedule.occurrenceWindows : nullptr),
      defaultTaxCalculator_(std::shared_ptr<void>(), setup.defaultTaxCalculator().get()),
      yearTaxCalculators_(setup.yearTaxCalculators() ? setup.yearTaxCalculators()->forRun() : nullptr),
      accounts_(setup.accounts(), setup.entryAccounts(), setup.accountOwnership(), setup.dividendReinvestment()),
      retirementGate_(gateOf(setup, accounts_)),
      assumptions_(std::move(assumptionGenerators), setup.enableAssumptionCache(),
                   partOf(scratch, &RunScratch::assumptions)),
      settledTaxYears_(setup.plan().irmaaMagiHistory, runYearCount(setup.plan())),
      retirementContributionsByYear_(partOf(scratch, &RunScratch::retirementContributionsByYear)),
      contributionLimitCache_(partOf(scratch, &RunScratch::contributionLimits)),
      contributionRooms_(partOf(scratch, &RunScratch::contributionRooms)),
      annualAmounts_(setup.flowAnnualAmounts(), assumptions_.generators() == setup.plan().assumptionGenerators),
      previewAccrualProfiles_(partOf(scratch, &RunScratch::previewAccrualProfiles)),
      withdrawalLists_(partOf(scratch, &RunScratch::withdrawals)),
      cashPolicySettlement_(std::move(cashPolicySettlement)),
      taxProcessorManager_(taxProcessorParams(keepsRecordTexts), partOf(scratch, &RunScratch::taxYears)),
      snapshotHandler_(
          setup.startSnapshot(), accounts_.resolver(),
          [this](const std::string& accountId) {
            // Ownership is kept by an account's place in the tables, so the id is turned into a
            // place first. The owners are read at each call, which lets a household transition
            // show in later snapshots.
            const size_t place = HoldingAccounts::placeIn(accounts_.tables().accountTypeById, accountId);
            return setup_.owners().idsOf(accounts_.ownership().ownersAt(place));
          },
          [this] { return accounts_.ownership().revision(); }) {}

// Called while the constructor is still initializing members, so the body may read only those
// declared before `taxProcessorManager_`. The lambdas just capture `this` here and run later.
TaxProcessorManagerParams RunContext::taxProcessorParams(bool keepsRecordTexts) {
  TaxProcessorManagerParams params;
  params.accounts = &accounts_.tables();
  params.runResolver = &accounts_.resolver();
  params.defaultCalculator = setup_.defaultTaxCalculator();
  // Resolved at each call and not once here, because a year's facts change as the run contributes
  // and settles.
  params.calculatorForYear = [this](int64_t year) { return resolveTaxCalculatorForYear(year); };
  // The parameter stays unset when the run has no hook. A lambda around an empty hook would look
  // callable and throw std::bad_function_call once called.
  if (cashPolicySettlement_) {
    params.cashPolicySettlement = [this](RunState& state, const DateTime& time, const CashPolicyBooking& booking) {
      return cashPolicySettlement_(*this, state, time, booking);
    };
  }
  params.enableExecutionDiagnostics = setup_.enableExecutionDiagnostics();
  params.withdrawalPolicy = setup_.plan().taxPolicy;
  params.numberedWithdrawalPolicy = &setup_.numberedWithdrawalPolicy();
  params.retirementGate = &retirementGate_;
  params.tracksBasis = !setup_.plan().autoInvestments.empty() || setup_.cashPolicyActive();
  params.coverShortfall = [this](RunState& state, const DateTime& time, double amount) {
    return coverReplayedShortfall(*this, state, time, amount);
  };
  params.keepsRecordTexts = keepsRecordTexts;
  return params;
}

void RunContext::applyHouseholdTransition(int64_t year) {
  accounts_.applyHouseholdTransition(setup_.householdLifecycle(), year);
}

namespace {

// Where a run by one event of `entity` from `from` starts: not before the plan's start nor the
// entity's own. None when that is not before `to`.
std::optional<DateTime> oneEventStart(const FinancialPlanRunner& setup, const Entity& entity, const DateTime& from,
                                      const DateTime& to) {
  // The latest of three instants wins. With a plan from 2026-01-01, an entity from 2027-01-01 and
  // `to` at 2026-06-30, the start becomes 2027-01-01, which is not before `to`, so there is none.
  DateTime start = setup.plan().startDate;
  if (entity.startDate && entity.startDate->isAfter(start)) start = *entity.startDate;
  if (from.isAfter(start)) start = from;
  if (!start.isBefore(to)) return std::nullopt;
  return start;
}

// The calculator that advances `entity` over `span`; none when the span holds no time or no
// calculator values such an entity.
const FinancialCalculator* calculatorOver(const FinancialPlanRunner& setup, const Entity& entity,
                                          const TimeSpan& span) {
  // From noon to 18:00 of the same day the span holds no accrual day, so no calculator is given.
  // The negated comparison also turns away a length that is not a number.
  if (!(spanInDays(span) / 365.0 > 0)) return nullptr;
  return setup.calculators().forEntity(entity);
}

}  // namespace

std::vector<EntityPtr> RunContext::runByOneEvent(const EntityPtr& entity, const DateTime& from, const DateTime& to,
                                                 bool reinvestsDividends) {
  const std::optional<DateTime> oneEventFrom = oneEventStart(setup_, *entity, from, to);
  // Nothing to run gives an empty list, whereas an entity that cannot accrue comes back below as
  // the very same pointer, so a caller can tell the two apart.
  if (!oneEventFrom) return {};
  const DateTime& start = *oneEventFrom;
  const TimeSpan span = computeYearFractionSpan(start, to);
  const FinancialCalculator* calculator = calculatorOver(setup_, *entity, span);
  if (calculator == nullptr) return {entity};
  const std::vector<FinancialAssumption>& assumptions = assumptions_.generateAssumptions(to, span);
  if (entity->entityType() != EntityType::stock) {
    return calculator->transformWithTime(valuationSteps_, entity, span, assumptions, to, start);
  }
  // For a BasicEntity the caller's setting decides. Another entity of stock type follows the
  // dividend flag among the assumptions and pays out when there is none.
  bool reinvest = false;
  if (isa<BasicEntity>(*entity)) {
    reinvest = reinvestsDividends;
  } else if (const auto flag = lastAssumptionOfType(assumptions, AssumptionKind::dividendReinvestFlag)) {
    reinvest = flag->isReinvested;
  }
  // A stock goes to the stock calculator directly, since this call takes the reinvestment choice;
  // `calculator` served only to show that the holding can accrue.
  return setup_.calculators().stock().transformWithReinvestment(valuationSteps_, entity, span, assumptions, to,
                                                                reinvest, start);
}

// Goes through the same two helpers as runByOneEvent, so both agree on every case; a new condition
// belongs in the helpers. No assumptions are generated here.
bool RunContext::accruesByOneEvent(const Entity& entity, const DateTime& from, const DateTime& to) const {
  const std::optional<DateTime> start = oneEventStart(setup_, entity, from, to);
  return start && calculatorOver(setup_, entity, computeYearFractionSpan(*start, to)) != nullptr;
}

// Yearly tax context.

TaxCalculatorPtr RunContext::resolveTaxCalculatorForYear(int64_t year) {
  if (!yearTaxCalculators_) return defaultTaxCalculator_;
  TaxYearContextFacts facts = taxYearFactsBeforeContributions(year);
  // Room for a household that contextForYear has to build; it lives until the method returns,
  // through the call that reads it.
  std::optional<UserAccountContext> made;
  return yearTaxCalculators_->calculatorForYear(std::move(facts), retirementContributionsAddedIn(year),
                                                setup_.householdLifecycle().contextForYear(year, made));
}

std::optional<double> RunContext::retirementContributionLimitFor(const std::string& userId, int64_t year) {
  if (!yearTaxCalculators_) return std::nullopt;
  std::optional<UserAccountContext> made;
  // The facts are passed as a callback, so the inflation lookups happen only if the year's
  // calculators ask for them.
  return yearTaxCalculators_->retirementContributionLimitFor(
      userId, year, setup_.householdLifecycle().contextForYear(year, made), [this, year] {
        // With the look-back the year's calculators read, so that they can share the law of the limit.
        TaxYearContextFacts facts{.year = year, .irmaaLookback = settledTaxYears_.irmaaLookbackMagi(year)};
        addTaxInflationFacts(facts);
        return facts;
      });
}

TaxContext RunContext::buildYearSpecificTaxContext(const TaxContext& base, int64_t year) {
  std::optional<UserAccountContext> made;
  return taxContextForYear(base, taxYearContextFacts(base, year),
                           setup_.householdLifecycle().contextForYear(year, made));
}

TaxYearContextFacts RunContext::taxYearContextFacts(const TaxContext& base, int64_t year) {
  TaxYearContextFacts facts = taxYearFactsBeforeContributions(year);
  // The run's contributions go on top of those in `base`. Without any, the field stays unset.
  if (const YearContributions* added = retirementContributionsAddedIn(year)) {
    facts.retirementContributions = withContributionsAdded(base.perUserRetirementContributions, *added);
  }
  return facts;
}

// Earlier years must have settled first: 2028 looks back to the income recorded for 2026 and takes
// the losses carried out of 2027. What is not recorded yet is left empty.
TaxYearContextFacts RunContext::taxYearFactsBeforeContributions(int64_t year) {
  TaxYearContextFacts facts{.year = year,
                            .irmaaLookback = settledTaxYears_.irmaaLookbackMagi(year),
                            .capitalLossCarryforward = settledTaxYears_.capitalLossCarryforwardFor(year),
                            .stateCapitalLossCarryforward = settledTaxYears_.stateCapitalLossCarryforwardFor(year)};
  addTaxInflationFacts(facts);
  return facts;
}

const YearContributions* RunContext::retirementContributionsAddedIn(int64_t year) const {
  const YearContributions* contributions = retirementContributionsByYear_.find(year);
  // An entry can exist with nothing in it, and it must count as no contributions, or a year would
  // seem to have changed.
  if (contributions == nullptr || contributions->empty()) return nullptr;
  return contributions;
}

// Expects `facts.year` to be set already.
void RunContext::addTaxInflationFacts(TaxYearContextFacts& facts) {
  // Counted in days: DateTime::utc normalizes its fields in wide arithmetic, at every tax year.
  const DateTime yearEnd = DateTime::utcOfEpochDay(civil::daysFromDate(facts.year, 12, 31));
  facts.taxInflationRate = assumptions_.inflationRateForSpan(yearEnd, TimeSpan::year());
  facts.taxInflationBaseYear = setup_.taxRulePackCurrentYear();
  const std::optional<double> indexOfYear = settledTaxYears_.taxInflationIndexFor(facts.year);
  // Kept only once found; until the base year has an index, each call looks again. The lookup
  // needs the base year assigned just above.
  if (!packYearInflationIndex_) {
    packYearInflationIndex_ = settledTaxYears_.taxInflationIndexFor(*facts.taxInflationBaseYear);
  }
  const std::optional<double>& indexOfCurrent = packYearInflationIndex_;
  // With a base year of 2027 at index 1.0 and 2028 at 1.03, the factor for 2028 is 1.03. It stays
  // unset while either index is missing, and a base index of zero or less is never divided by.
  if (indexOfYear && indexOfCurrent && *indexOfCurrent > 0) facts.taxInflationFactor = *indexOfYear / *indexOfCurrent;
}

}  // namespace kestrova::engine
