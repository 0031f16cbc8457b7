/*
 * Checks the events of a plan run and the queue that orders them: which event leaves first, when
 * an event has a successor, which kind it reports and how a checkpoint finds the number of its
 * entity. The queue tests fill a queue and drain it. The event tests build one event directly and
 * ask it for its next date, passing the run's end, or for its successor, passing the successor's
 * own time. Both arguments are plain DateTimes, so keep the two apart when adding a case.
 */
#include "engine/runner/schedule/plan_events.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/runner/schedule/recurrence.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/debt.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// The tag becomes the milliseconds, so two events of one day differ only there.
DateTime at(int64_t year, int64_t month, int64_t day, int64_t tag) {
  return endOfDayTagged(year, month, day, tag);
}

// The tag goes in twice, within `time` and as an argument of its own. The queue test orders by the
// first and reads back the second, so a caller has to pass the same number in both places.
EventPtr checkpoint(const EntityPtr& entity, const DateTime& time, int64_t tag) {
  return std::make_shared<const CheckPointEvent>(time, entity, Frequency::monthly, tag, time, std::nullopt);
}

// The noon events go in as snapshot, tax, inflation and must come out that way. Their usual tags
// would put the snapshot last, so this shows that a tie is broken by insertion and not by kind.
TEST(StableEventQueueTest, EqualTimesLeaveInInsertionOrder) {
  StableEventQueue queue;
  const DateTime noon = DateTime::utc(2026, 6, 1, 12);
  const auto snapshot = std::make_shared<const SnapshotEvent>(noon);
  const auto tax = std::make_shared<const TaxEvent>(noon);
  const auto inflation = std::make_shared<const InflationAdjustmentEvent>(noon);
  queue.add(snapshot);
  queue.add(tax);
  // Added third but earlier than noon, so it has to overtake the two events already waiting.
  const auto earlier = std::make_shared<const TaxEvent>(noon.subtract(DateTime::Duration(1)));
  queue.add(earlier);
  queue.add(inflation);
  std::vector<EventPtr> order;
  while (queue.isNotEmpty()) order.push_back(queue.removeFirst());
  // The pointers compare by address, so this checks for the very objects and not for events that
  // merely look alike.
  EXPECT_EQ(order, (std::vector<EventPtr>{earlier, snapshot, tax, inflation}));
}

TEST(StableEventQueueTest, TagsOrderTheKindsOfOneDay) {
  // A cash holding despite its name. It only gives both checkpoints an entity, and the tag alone
  // tells the two apart.
  const auto income = std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1));
  StableEventQueue queue;
  // Added in reverse so that only the times decide.
  queue.add(std::make_shared<const CashPolicyEvent>(at(2026, 12, 31, eventtag::cashPolicySurplus), true));
  queue.add(std::make_shared<const SnapshotEvent>(at(2026, 12, 31, eventtag::snapshot)));
  queue.add(std::make_shared<const InflationAdjustmentEvent>(at(2026, 12, 31, eventtag::inflationAdjustment)));
  queue.add(std::make_shared<const TaxEvent>(at(2026, 12, 31, eventtag::tax)));
  queue.add(std::make_shared<const RothConversionEvent>(at(2026, 12, 31, eventtag::rothConversion),
                                                        std::vector<std::shared_ptr<const RothConversionStrategy>>{}));
  queue.add(std::make_shared<const CashPolicyEvent>(at(2026, 12, 31, eventtag::cashPolicyRestore), false));
  queue.add(checkpoint(income, at(2026, 12, 31, eventtag::checkpoint), eventtag::checkpoint));
  queue.add(checkpoint(income, at(2026, 12, 31, eventtag::incomeCheckpoint), eventtag::incomeCheckpoint));
  std::vector<int64_t> tags;
  while (queue.isNotEmpty()) tags.push_back(queue.removeFirst()->millisecondTag);
  // Read against the calls above from the last to the first: the income checkpoint leaves at 545,
  // the ordinary checkpoint at 555, the cash restore at 558, the Roth conversion at 570, tax at
  // 880, inflation at 888, the snapshot at 950 and the cash surplus at 998.
  EXPECT_EQ(tags, (std::vector<int64_t>{545, 555, 558, 570, 880, 888, 950, 998}));
}

TEST(PlanEventsTest, SuccessorsStopAtTheEnd) {
  const TaxEvent tax(at(2030, 12, 31, eventtag::tax));
  // The next tax date would be 31 December 2031, a year past this end, so there is none.
  EXPECT_EQ(tax.calculateNextEventDate(at(2030, 12, 31, eventtag::runEnd)), std::nullopt);
  // Here the end falls on the same day as the next tax date and its tag is no earlier, so the
  // event of the last day still fits in.
  EXPECT_EQ(tax.calculateNextEventDate(at(2031, 12, 31, eventtag::runEnd)), at(2031, 12, 31, eventtag::tax));

  const RequiredMinimumDistributionEvent rmd(DateTime::utc(2030, 1, 1, 0, 0, 0, 3));
  // This kind steps from one 1 January to the next and keeps its 3 milliseconds past midnight; it
  // does not move to 23:59:59.
  EXPECT_EQ(rmd.calculateNextEventDate(at(2031, 12, 31, 999)), DateTime::utc(2031, 1, 1, 0, 0, 0, 3));

  const RothConversionEvent roth(at(2030, 12, 31, eventtag::rothConversion), {});
  // The argument is the successor's time, not the run's end. The event's year has to follow it
  // from 2030 to 2031; a year copied from the old event would fail.
  const auto next = std::dynamic_pointer_cast<const RothConversionEvent>(roth.createNextEvent(at(2031, 12, 31, 880)));
  EXPECT_EQ(next->year, 2031);

  const auto investment = std::make_shared<const FixedAmountAutoInvestment>(
      AutoInvestmentParams{.id = "ai", .name = "AI", .endDate = DateTime::utc(2026, 3, 15)},
      FixedAmountAutoInvestment::Params{.amount = 100});
  const AutoInvestmentEvent buy(at(2026, 2, 28, 560), investment, Frequency::monthly, DateTime::utc(2026, 1, 31),
                                std::nullopt);
  // The end date is 15 March at midnight. A buy on 31 March lies past it and gets no successor,
  // while one at 23:59:59 on 15 March does, so the end date counts as a whole day.
  EXPECT_EQ(buy.createNextEvent(at(2026, 3, 31, 560)), nullptr);
  EXPECT_NE(buy.createNextEvent(at(2026, 3, 15, 560)), nullptr);
  // A transition happens once: even with years left before the end it has no next date.
  EXPECT_EQ(std::make_shared<const HouseholdTransitionEvent>(DateTime::utc(2031, 1, 1, 0, 0, 0, 2))
                ->calculateNextEventDate(at(2040, 12, 31, 999)),
            std::nullopt);
}

// A kind is covered only once it has a row in the table, so a new kind needs one here.
TEST(PlanEventsTest, EveryEventAndItsSuccessorCarryTheirOwnKind) {
  const DateTime time = at(2026, 3, 31, eventtag::checkpoint);
  const DateTime later = at(2026, 4, 30, eventtag::checkpoint);
  const auto cash = std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1));
  const auto investment = std::make_shared<const FixedAmountAutoInvestment>(
      AutoInvestmentParams{.id = "ai", .name = "AI"}, FixedAmountAutoInvestment::Params{.amount = 100});
  struct Case {
    EventPtr event;
    PlanEventKind kind;
  };
  const Case cases[] = {
      {std::make_shared<const ResetAccountBalancesEvent>(time, FinancialSnapshot{.date = time}),
       PlanEventKind::resetAccountBalances},
      {std::make_shared<const HouseholdTransitionEvent>(time), PlanEventKind::householdTransition},
      {std::make_shared<const RequiredMinimumDistributionEvent>(time), PlanEventKind::requiredMinimumDistribution},
      {std::make_shared<const IntervalAccrualEvent>(time), PlanEventKind::intervalAccrual},
      {checkpoint(cash, time, eventtag::checkpoint), PlanEventKind::checkPoint},
      {std::make_shared<const CashPolicyEvent>(time, true), PlanEventKind::cashPolicy},
      {std::make_shared<const AutoInvestmentEvent>(time, investment, Frequency::monthly, time, std::nullopt),
       PlanEventKind::autoInvestment},
      {std::make_shared<const RothConversionEvent>(time, std::vector<std::shared_ptr<const RothConversionStrategy>>{}),
       PlanEventKind::rothConversion},
      {std::make_shared<const TaxEvent>(time), PlanEventKind::tax},
      {std::make_shared<const InflationAdjustmentEvent>(time), PlanEventKind::inflationAdjustment},
      {std::make_shared<const SnapshotEvent>(time), PlanEventKind::snapshot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.event->kind(), c.kind) << jsonName(c.kind);
    // A kind may return null when it has nothing to follow it, so only successors that exist are
    // checked.
    if (const EventPtr successor = c.event->createNextEvent(later)) {
      EXPECT_EQ(successor->kind(), c.kind) << "successor of " << jsonName(c.kind);
    }
  }
}

// A checkpoint knows from its entity alone whether it pays a flow or values a holding: an asset is
// paid as a flow only with a loan or an appreciation.
TEST(PlanEventsTest, ACheckpointSettlesAFlowForIncomesExpensesAndChangingAssets) {
  const DateTime time = at(2026, 3, 31, eventtag::checkpoint);
  // Varies just the two optional fields that decide the answer; everything else is the same for
  // each asset row.
  const auto asset = [&](std::optional<double> appreciationRate, std::optional<AssetLoanTerms> loan) {
    return std::make_shared<const Asset>(AssetParams{.id = "car",
                                                     .name = "Car",
                                                     .purchaseDate = time,
                                                     .currentValue = 10000,
                                                     .appreciationRate = appreciationRate,
                                                     .loan = std::move(loan)});
  };
  struct Case {
    const char* name;
    EntityPtr entity;
    bool settlesFlow;
  };
  // The appreciation and the loan appear in separate rows, so either one alone must be enough. A
  // debt is valued like a holding although it is paid off over time, and a checkpoint without an
  // entity must answer false instead of reading through the null pointer.
  const Case cases[] = {
      {"income", std::make_shared<const Income>(IncomeParams{.flow = {.id = "pay", .name = "Pay"}}), true},
      {"expense", std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "rent", .name = "Rent"}}), true},
      {"appreciating asset", asset(0.02, std::nullopt), true},
      {"financed asset",
       asset(std::nullopt, AssetLoanTerms{.principal = 5000, .currentBalance = 4000, .startDate = time}), true},
      {"plain asset", asset(std::nullopt, std::nullopt), false},
      {"cash holding", std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1)), false},
      {"debt",
       std::make_shared<const Debt>(DebtParams{.id = "card", .name = "Card", .value = 500, .originationDate = time}),
       false},
      {"no entity", nullptr, false},
  };
  for (const Case& c : cases) {
    const CheckPointEvent event(time, c.entity, Frequency::monthly, eventtag::checkpoint, time, std::nullopt);
    EXPECT_EQ(event.settlesFlow(), c.settlesFlow) << c.name;
  }
}

TEST(PlanEventsTest, EqualityIgnoresTheKindsOwnFields) {
  const auto holding = std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1));
  const DateTime time = at(2026, 1, 31, 555);
  // The two checkpoints differ in their last argument alone, a time against nothing. They count as
  // equal and so must hash alike, or a hash container could keep both. The tax event below shares
  // their time and still differs.
  const CheckPointEvent a(time, holding, Frequency::monthly, 555, DateTime::utc(2026, 1, 1), time);
  const CheckPointEvent b(time, holding, Frequency::monthly, 555, DateTime::utc(2026, 1, 1), std::nullopt);
  EXPECT_EQ(a, b);
  EXPECT_EQ(eventHash(a), eventHash(b));
  EXPECT_FALSE(a == TaxEvent(time));
}

// The number an event carries counts in its own numbering only: another numbering, even one that
// numbered the same id, finds nothing and gives it no number, and so does an event of no numbering.
TEST(PlanEventsTest, ACheckpointsHandleComesFromItsOwnNumberingOnly) {
  const auto fund = std::make_shared<const BasicEntity>(BasicEntity::stock("fund", "Fund", 100, Frequency::monthly));
  // Handles count from 0 in the order of the add calls. In `carried` the cash comes first and the
  // fund gets 1; in `other` the fund stands alone. A lookup by entity or id would find it there
  // too, so the expected miss shows that the numbering itself is compared.
  const auto carried = std::make_shared<EntityHandles>();
  carried->add(std::make_shared<const BasicEntity>(BasicEntity::cash("checking", "Checking", 1)));
  carried->add(fund);
  const auto other = std::make_shared<EntityHandles>();
  other->add(fund);
  const DateTime time = at(2026, 1, 31, 555);
  const CheckPointEvent event(time, fund, Frequency::monthly, 555, DateTime::utc(2026, 1, 1), std::nullopt,
                              scheduledHandleOf(carried, fund.get()));
  // Built without the last argument, so it belongs to no numbering and misses even in the one that
  // holds its entity.
  const CheckPointEvent unscheduled(time, fund, Frequency::monthly, 555, DateTime::utc(2026, 1, 1), std::nullopt);

  EXPECT_EQ(event.findEntityHandleIn(*carried), 1u);
  EXPECT_EQ(event.entityHandleIn(*carried), 1u);
  const std::vector<std::pair<const CheckPointEvent*, const EntityHandles*>> misses = {
      {&event, other.get()}, {&unscheduled, carried.get()}, {&unscheduled, other.get()}};
  for (const auto& [checkpoint, handles] : misses) {
    // The two lookups agree on a hit and part on a miss: this one returns nothing, the other
    // throws.
    EXPECT_EQ(checkpoint->findEntityHandleIn(*handles), std::nullopt);
    try {
      checkpoint->entityHandleIn(*handles);
      // FAIL returns from the test at once, so after a missing exception the remaining pairs are
      // not tried.
      FAIL() << "expected UnnumberedEntityError";
    } catch (const UnnumberedEntityError& error) {
      EXPECT_STREQ(error.what(), "The run's set-up gave no number to the entity id fund");
    }
  }
}

// The scheduler numbers a checkpoint by its very entity: another entity of the same id, or a
// scheduler without a numbering, gives none.
TEST(PlanEventsTest, AScheduledHandleIsTheNumberOfTheVeryEntity) {
  const auto fund = std::make_shared<const BasicEntity>(BasicEntity::stock("fund", "Fund", 100, Frequency::monthly));
  // Has the same id and values as the fund but is another object, so a lookup by address misses
  // it.
  const auto twin = std::make_shared<const BasicEntity>(BasicEntity::stock("fund", "Fund", 100, Frequency::monthly));
  const auto numbering = std::make_shared<EntityHandles>();
  numbering->add(std::make_shared<const BasicEntity>(BasicEntity::cash("checking", "Checking", 1)));
  numbering->add(fund);

  const ScheduledEntityHandle scheduled = scheduledHandleOf(numbering, fund.get());
  EXPECT_EQ(scheduled.setUp, numbering);
  EXPECT_EQ(scheduled.handle, 1u);
  // A null setUp marks the absence of a number, so look at it before using the handle.
  EXPECT_EQ(scheduledHandleOf(numbering, twin.get()).setUp, nullptr);
  EXPECT_EQ(scheduledHandleOf(nullptr, fund.get()).setUp, nullptr);
}

}  // namespace
}  // namespace kestrova::engine
