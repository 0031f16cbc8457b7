/*
 * Runs the scheduler over small plans and compares the events with written-out times. The params
 * helper gives a bare plan starting 2026-01-01, to which a test adds what it needs; drain turns
 * the whole run into strings and only picks out one kind. The expected strings include the
 * milliseconds, so they pin the tags that order the events of a day. Tests that need more than
 * kind, time and entity, such as settled times, numbers or batches, step through a scheduler
 * themselves.
 */
#include "engine/runner/schedule/event_scheduler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

// Exactly midnight, so that January 1 events at 00:00:00.001 to 00:00:00.003 are strictly after
// the start.
const DateTime start = DateTime::utc(2026, 1, 1);

DateTime at(int64_t year, int64_t month, int64_t day, int64_t tag) {
  return endOfDayTagged(year, month, day, tag);
}

// The end carries the run-end tag, 999 milliseconds, so that the last day's snapshot at .998 still
// falls inside the run. With no flows or policies added, a plan yields just its three closing
// events a year.
EventSchedulerParams params(int64_t endYear, int64_t endMonth = 12, int64_t endDay = 31) {
  return EventSchedulerParams{.endTime = at(endYear, endMonth, endDay, eventtag::runEnd),
                              .startDate = start,
                              .startSnapshot = FinancialSnapshot{.date = start}};
}

// Every event of the run as "kind@time[:entity]".
std::vector<std::string> drain(EventSchedulerParams p) {
  // The parameter is the function's own copy, so a test can drain a plan, change it and drain it
  // again.
  EventScheduler scheduler(std::move(p));
  std::vector<std::string> events;
  while (scheduler.moveNext()) {
    const auto& event = *scheduler.current();
    std::string text = std::string(jsonName(event.kind())) + "@" + event.time.toIso8601String();
    if (event.entity) text += ":" + event.entity->id;
    events.push_back(std::move(text));
  }
  return events;
}

std::vector<std::string> only(const std::vector<std::string>& events, const std::string& kind) {
  std::vector<std::string> result;
  for (const auto& event : events) {
    // Matching up to the "@" keeps a kind from also picking up another whose name merely begins
    // with it.
    if (event.starts_with(kind + "@")) result.push_back(event);
  }
  return result;
}

// Without dates an income runs for the whole plan; its window then opens at the plan's start.
EntityPtr income(const std::string& id, Frequency frequency, std::optional<DateTime> startDate = std::nullopt,
                 std::optional<DateTime> endDate = std::nullopt) {
  return std::make_shared<const Income>(IncomeParams{.flow = {.id = id,
                                                              .name = id,
                                                              .annualAmount = 1200,
                                                              .frequency = frequency,
                                                              .startDate = startDate,
                                                              .endDate = endDate}});
}

TEST(EventSchedulerTest, YearEndEventsInTheirOrderAndNoneBeforeTheFirstYearEnd) {
  // Two years of four year-end events make the 8 counted below, so nothing else is queued at the
  // start or after the end. The first four, tagged 880, 888, 950 and 998, show the order within
  // one day.
  auto p = params(2027);
  p.rothConversionStrategies = {
      std::make_shared<const FillBracketRothConversion>(RothConversionParams{.strategyId = "r", .name = "r"}, 0.22)};
  const auto events = drain(p);
  EXPECT_EQ(
      std::vector<std::string>(events.begin(), events.begin() + 4),
      (std::vector<std::string>{"rothConversion@2026-12-31T23:59:59.880Z", "tax@2026-12-31T23:59:59.888Z",
                                "inflationAdjustment@2026-12-31T23:59:59.950Z", "snapshot@2026-12-31T23:59:59.998Z"}));
  EXPECT_EQ(events.size(), 8u);

  // The only strategy is now disabled, so no conversion is queued at all, rather than one that
  // would do nothing.
  p.rothConversionStrategies = {std::make_shared<const FillBracketRothConversion>(
      RothConversionParams{.strategyId = "r", .name = "r", .disabled = true}, 0.22)};
  EXPECT_TRUE(only(drain(p), "rothConversion").empty());
}

TEST(EventSchedulerTest, ARunEndingBeforeDecember31ClosesItsLastYearOnItsLastDay) {
  // The whole run is compared, so the closing must happen once, on November 30, with no further
  // event.
  EXPECT_EQ(drain(params(2026, 11, 30)),
            (std::vector<std::string>{"tax@2026-11-30T23:59:59.888Z", "inflationAdjustment@2026-11-30T23:59:59.950Z",
                                      "snapshot@2026-11-30T23:59:59.998Z"}));

  // Ends in the middle of its third year. The 2028 transition is inside the run and is queued by
  // the snapshot of 2027; the transition and the first distribution of 2029 lie outside.
  auto p = params(2028, 6, 30);
  p.householdTransitionYears = {2028, 2029};
  p.firstRmdYear = 2029;
  const auto events = drain(p);
  EXPECT_EQ(only(events, "tax"),
            (std::vector<std::string>{"tax@2026-12-31T23:59:59.888Z", "tax@2027-12-31T23:59:59.888Z",
                                      "tax@2028-06-30T23:59:59.888Z"}));
  EXPECT_EQ(only(events, "snapshot"),
            (std::vector<std::string>{"snapshot@2026-12-31T23:59:59.998Z", "snapshot@2027-12-31T23:59:59.998Z",
                                      "snapshot@2028-06-30T23:59:59.998Z"}));
  EXPECT_EQ(events.back(), "snapshot@2028-06-30T23:59:59.998Z");
  // The last day's snapshot starts no chain into the year after the run.
  EXPECT_EQ(only(events, "householdTransition"),
            std::vector<std::string>{"householdTransition@2028-01-01T00:00:00.002Z"});
  // The snapshot of 2028-06-30 does reach the first distribution year, 2029, but 2029-01-01 is
  // after the end.
  EXPECT_TRUE(only(events, "requiredMinimumDistribution").empty());
}

TEST(EventSchedulerTest, CashPolicyPassesAtEveryMonthEnd) {
  // Three months of different lengths, 31, 28 and 31 days, show that the pass follows the month's
  // end and not a fixed day or step.
  auto p = params(2026, 3, 31);
  p.cashPolicyActive = true;
  EXPECT_EQ(only(drain(p), "cashPolicy"),
            (std::vector<std::string>{"cashPolicy@2026-01-31T23:59:59.558Z", "cashPolicy@2026-02-28T23:59:59.558Z",
                                      "cashPolicy@2026-03-31T23:59:59.558Z"}));
  // Investing the surplus adds a second pass a month, 3 x 2 = 6. Index 1 is January's surplus
  // pass, at .570 after the restoring one at .558.
  p.cashSurplusInvest = true;
  const auto both = only(drain(p), "cashPolicy");
  ASSERT_EQ(both.size(), 6u);
  EXPECT_EQ(both[1], "cashPolicy@2026-01-31T23:59:59.570Z");
}

TEST(EventSchedulerTest, TransitionsAndMinimumDistributionsFollowTheSnapshots) {
  // Both first years lie well after the start, so neither chain can come from the constructor: the
  // snapshot of 2030 queues the transition and that of 2031 the first distribution. The years 2033
  // and 2034 come from the distributions themselves.
  auto p = params(2034);
  p.householdTransitionYears = {2031};
  p.firstRmdYear = 2032;
  const auto events = drain(p);
  EXPECT_EQ(only(events, "householdTransition"),
            std::vector<std::string>{"householdTransition@2031-01-01T00:00:00.002Z"});
  EXPECT_EQ(only(events, "requiredMinimumDistribution"),
            (std::vector<std::string>{"requiredMinimumDistribution@2032-01-01T00:00:00.003Z",
                                      "requiredMinimumDistribution@2033-01-01T00:00:00.003Z",
                                      "requiredMinimumDistribution@2034-01-01T00:00:00.003Z"}));
  // A first year before the run takes the constructor's path instead and gives a distribution on
  // the first day.
  p.firstRmdYear = 2020;
  EXPECT_EQ(only(drain(p), "requiredMinimumDistribution").front(),
            "requiredMinimumDistribution@2026-01-01T00:00:00.003Z");
}

TEST(EventSchedulerTest, FlowsFireInPlanOrderAndOneTimeFlowsOnce) {
  auto p = params(2026, 2, 28);
  // The one-time income is last in the list but fires first, because time comes before plan order.
  // Its 2020 start is moved up to the plan's start, and it has no successor. A stays before B in
  // February too, since successors are queued in the order their events are taken.
  p.flowEntities = {income("A", Frequency::monthly), income("B", Frequency::monthly),
                    income("once", Frequency::oneTime, DateTime::utc(2020, 5, 1))};
  EXPECT_EQ(
      only(drain(p), "checkPoint"),
      (std::vector<std::string>{"checkPoint@2026-01-01T23:59:59.545Z:once", "checkPoint@2026-01-31T23:59:59.545Z:A",
                                "checkPoint@2026-01-31T23:59:59.545Z:B", "checkPoint@2026-02-28T23:59:59.545Z:A",
                                "checkPoint@2026-02-28T23:59:59.545Z:B"}));
}

TEST(EventSchedulerTest, AnAnnualFlowEndingBeforeDecember31FiresOnItsLastDay) {
  // An annual salary ending in August 2027 is paid at the end of 2026 and on August 20, 2027;
  // a monthly one ending the same day stops at the last month end before it.
  auto p = params(2028);
  // The annual bucket of 2027 would end on December 31 and is cut to August 20. The monthly bucket
  // after July 31 would end on August 31; it is not cut, and it lies past the end date, so it is
  // dropped.
  p.flowEntities = {income("annual", Frequency::annual, std::nullopt, DateTime::utc(2027, 8, 20)),
                    income("monthly", Frequency::monthly, DateTime::utc(2027, 6, 1), DateTime::utc(2027, 8, 20))};
  EXPECT_EQ(only(drain(p), "checkPoint"),
            (std::vector<std::string>{
                "checkPoint@2026-12-31T23:59:59.545Z:annual", "checkPoint@2027-06-30T23:59:59.545Z:monthly",
                "checkPoint@2027-07-31T23:59:59.545Z:monthly", "checkPoint@2027-08-20T23:59:59.545Z:annual"}));
}

TEST(EventSchedulerTest, IntervalBucketsFireMidBucketAfterAnAccrual) {
  auto p = params(2026);
  // Monthly flows now get one checkpoint for three months, fired near the middle of the bucket.
  p.precision = PlanExecutionPrecision::interval(3);
  p.flowEntities = {
      income("pay", Frequency::monthly, std::nullopt, DateTime::utc(2026, 8, 20)),
      std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "rent", .name = "rent", .annualAmount = 1200}})};
  EventScheduler scheduler(p);
  std::vector<std::string> events;
  // The count is tested first, so no ninth event is taken. Rent's next bucket, from June 30 to
  // September 30, would fire on August 15, after the last event listed.
  while (events.size() < 8 && scheduler.moveNext()) {
    const auto& event = *scheduler.current();
    std::string text = std::string(jsonName(event.kind())) + "@" + event.time.toIso8601String();
    // The settled time is printed beside the firing time, since an aggregating checkpoint fires
    // well before its bucket ends.
    if (const auto* cp = dynamic_cast<const CheckPointEvent*>(&event)) {
      text += ":" + cp->entity->id + " until " + cp->settledUntil().toIso8601String();
    }
    events.push_back(text);
  }
  // Each accrual appears once, although pay and rent share the first two. Pay's third bucket is
  // cut from September 30 to August 20: 51 days from June 30, half of which is 25.5, gives July
  // 26.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "intervalAccrual@2026-02-14T23:59:59.540Z",
                        "checkPoint@2026-02-14T23:59:59.545Z:pay until 2026-03-31T23:59:59.545Z",
                        "checkPoint@2026-02-14T23:59:59.555Z:rent until 2026-03-31T23:59:59.555Z",
                        "intervalAccrual@2026-05-16T23:59:59.540Z",
                        "checkPoint@2026-05-16T23:59:59.545Z:pay until 2026-06-30T23:59:59.545Z",
                        "checkPoint@2026-05-16T23:59:59.555Z:rent until 2026-06-30T23:59:59.555Z",
                        "intervalAccrual@2026-07-26T23:59:59.540Z",
                        "checkPoint@2026-07-26T23:59:59.545Z:pay until 2026-08-20T23:59:59.545Z",
                    }));
}

TEST(EventSchedulerTest, ResetOnlyWhenTodayIsInsideTheRun) {
  auto p = params(2026);
  // The time of day is dropped: the reset comes at midnight plus its one-millisecond tag, not at
  // 15:30.
  p.resetDate = DateTime::utc(2026, 6, 10, 15, 30);
  p.resetSnapshot = FinancialSnapshot{.date = *p.resetDate};
  EXPECT_EQ(only(drain(p), "resetAccountBalances"),
            std::vector<std::string>{"resetAccountBalances@2026-06-10T00:00:00.001Z"});
  // A reset date equal to the start is not after it, so there is no reset although the snapshot is
  // still there.
  p.resetDate = start;
  EXPECT_TRUE(only(drain(p), "resetAccountBalances").empty());
}

// The reset to today seeds a run again from its snapshot by the set-up's numbers, found once as
// the schedule is made: every entity in the order a run enters them (investment holdings before
// cash), and each investment account's holdings. A snapshot entity the numbering lacks is the
// set-up's fault, found before any run.
TEST(EventSchedulerTest, TheResetCarriesTheNumbersOfItsSnapshotsEntities) {
  auto p = params(2026);
  p.resetDate = DateTime::utc(2026, 6, 10, 15, 30);
  p.resetSnapshot =
      FinancialSnapshot{.date = *p.resetDate,
                        .cashAccounts = {std::make_shared<const SavingAccount>("checking", "C", 50)},
                        .investmentAccounts = {std::make_shared<const SavingAccount>("savings", "S", 100)}};
  const auto numbering = std::make_shared<EntityHandles>();
  // The numbers are 0, 1 and 2 in this order. "other" takes 1 without being in the snapshot, and
  // savings comes last here but first in the run's order, so the expected {2, 0} can't be mistaken
  // for mere positions.
  for (const char* id : {"checking_cash", "other", "savings_cash"}) numbering->addId(id);
  p.entityHandles = numbering;

  EventScheduler scheduler(p);
  const ResetAccountBalancesEvent* reset = nullptr;
  // The loop stops at the reset without taking a further event, so the scheduler's current event
  // still keeps the raw pointer valid below.
  while (reset == nullptr && scheduler.moveNext()) {
    reset = dynamic_cast<const ResetAccountBalancesEvent*>(scheduler.current().get());
  }
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->snapshotHandles.entities, (std::vector<EntityHandle>{2, 0}));
  EXPECT_EQ(reset->snapshotHandles.investmentAccountHoldings, (std::vector<std::vector<EntityHandle>>{{2}}));

  // This account's cash holding has no number, so the lookup must fail.
  p.resetSnapshot->cashAccounts.push_back(std::make_shared<const SavingAccount>("new_bank", "N", 10));
  // Caught by hand so that the message, which names the entity id, can be checked. Constructing
  // the scheduler is enough to throw; no event is taken.
  try {
    EventScheduler unnumbered(p);
    FAIL() << "expected UnnumberedEntityError";
  } catch (const UnnumberedEntityError& error) {
    EXPECT_STREQ(error.what(), "The run's set-up gave no number to the entity id new_bank_cash");
  }
}

TEST(EventSchedulerTest, BatchesShareOneInstant) {
  auto p = params(2026, 1, 31);
  p.flowEntities = {income("A", Frequency::monthly), income("B", Frequency::monthly)};
  EventScheduler scheduler(p);
  const auto batch = scheduler.moveNextBatchAtSameTime();
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0]->entity->id, "A");
  // After a batch, current() is its last event, the same object and not a copy.
  EXPECT_EQ(scheduler.current(), batch[1]);
  // The run's last day closes its year after the flows, one event at a time.
  for (const PlanEventKind kind : {PlanEventKind::tax, PlanEventKind::inflationAdjustment, PlanEventKind::snapshot}) {
    const auto closing = scheduler.moveNextBatchAtSameTime();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0]->kind(), kind);
  }
  // Asking for a batch when none is left also clears current(), so the next line throws instead of
  // returning the snapshot again.
  EXPECT_TRUE(scheduler.moveNextBatchAtSameTime().empty());
  EXPECT_THROW(scheduler.current(), StateError);
}

// Every checkpoint of an entity the set-up numbered, its successors' too, carries that number and
// the numbering; one of an entity it did not number, or of a schedule made without one, carries none.
TEST(EventSchedulerTest, CheckpointsCarryTheSetUpsNumberOfTheirEntity) {
  const EntityPtr numbered = income("A", Frequency::monthly);
  const EntityPtr unnumbered = income("B", Frequency::monthly);
  const auto numbering = std::make_shared<EntityHandles>();
  // "A" gets 1, so that a number left at its default 0 shows.
  numbering->add(income("first", Frequency::monthly));
  numbering->add(numbered);
  // Another entity of A's id is not A: a number stands for the very entity it was given for.
  const EntityPtr sameIdElsewhere = income("A", Frequency::monthly);

  struct Case {
    const char* name;
    std::shared_ptr<const EntityHandles> numbering;
    EntityPtr entity;
    bool carriesNumber;
  };
  // The first case carries number 1. The others carry no numbering for three different reasons: an
  // entity not added, another object with a known id, and no numbering at all.
  const Case cases[] = {
      {"a numbered entity", numbering, numbered, true},
      {"an entity the set-up did not number", numbering, unnumbered, false},
      {"an entity of a numbered id", numbering, sameIdElsewhere, false},
      {"a schedule without a numbering", nullptr, numbered, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three months give the checkpoint queued by the constructor and two successors, so both ways
    // of making one are covered.
    auto p = params(2026, 3, 31);
    p.flowEntities = {c.entity};
    p.entityHandles = c.numbering;
    EventScheduler scheduler(std::move(p));
    int checkpoints = 0;
    while (scheduler.moveNext()) {
      // The year's closing events on March 31 carry no entity number and are passed over.
      if (scheduler.current()->kind() != PlanEventKind::checkPoint) continue;
      ++checkpoints;
      const ScheduledEntityHandle& carried = static_cast<const CheckPointEvent&>(*scheduler.current()).entityHandle;
      if (c.carriesNumber) {
        EXPECT_EQ(carried.setUp, numbering);
        EXPECT_EQ(carried.handle, 1u);
      } else {
        EXPECT_EQ(carried.setUp, nullptr);
      }
    }
    // Without this count, a schedule with no checkpoints would pass every case.
    EXPECT_EQ(checkpoints, 3) << "January to March";
  }
}

}  // namespace
}  // namespace kestrova::engine
