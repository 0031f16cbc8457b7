/*
 * Checks what one checkpoint does to a holding by running `handleCheckPointEvent` on small runs
 * and comparing the outcome with the stock, bond and cash calculators called directly. A test
 * builds a runner, takes a `RunState` from `startState`, sends checkpoints in time order and reads
 * the result back by entity id. Values, cost bases, ledgers and last-valued marks sit in the
 * state's entities, while tax records, the account lookup and the list of run-made cash sit in the
 * runner, so a comparison of two runs needs two of both. The same behaviour is expected with
 * detail kept (full) and without it (lean), apart from `periodDerived`, which stays empty in a
 * lean run.
 */
#include "engine/runner/events/entity_checkpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/runner/loop/holding_test_support.h"
#include "engine/runner/run/cash_interest.h"
#include "engine/runner/schedule/scheduled_handle_test_support.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/bond_calculator.h"
#include "engine/runner/setup/stock_calculator.h"
#include "engine/runner/setup/valuation_steps.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

using testing::holding;
using testing::summaryAccount;
using T = InvestmentAccountType;

// Quarter 1 gives day 0 of month 4, which is March 31 at 23:59:59.555. Quarter 4 asks for day 0 of
// month 13, so this relies on `DateTime::utc` rolling both month and day over to reach December 31
// of the same year.
DateTime quarterEnd(int64_t year, int64_t quarter) {
  // Day 0 of the following month is the last day of the quarter.
  return DateTime::utc(year, quarter * 3 + 1, 0, 23, 59, 59, 555);
}

// Consecutive checkpoints have to use these in order, because each accrual runs from the holding's
// last-valued mark to the checkpoint's time.
const DateTime firstQuarterEnd = quarterEnd(2025, 1);
const DateTime secondQuarterEnd = quarterEnd(2025, 2);

// A bank account and one investment account for each way dividends and interest are handled.
testing::TestRun makeRunner(const testing::TestMarket& market = {}) {
  // The tests reach holdings by account id, entity type and position in the account: "payout"
  // splits 10000 into `payout_stock_0` with 8000 and `payout_cash_1` with 2000. The last flag says
  // whether dividends are reinvested, so "growth" keeps its own, "payout" has cash to receive
  // them, and "nocash" and "ira" have none and need cash made during the run. Changing a share, an
  // amount or the order of the shares changes the ids or numbers written into the tests.
  return testing::makeTestRunner(
      market, {testing::cashAccount("bank", 1000)},
      {summaryAccount("payout", T::taxableInvestment, {{EntityType::stock, 0.8}, {EntityType::cash, 0.2}}, 10000,
                      false),
       summaryAccount("nocash", T::taxableInvestment, {{EntityType::stock, 1.0}}, 5000, false),
       summaryAccount("growth", T::taxableInvestment, {{EntityType::stock, 1.0}}, 5000, true),
       summaryAccount("bonds", T::taxableInvestment, {{EntityType::bond, 1.0}}, 3000),
       summaryAccount("roth", T::rothIRA, {{EntityType::stock, 0.5}, {EntityType::bond, 0.3}, {EntityType::cash, 0.2}},
                      4000),
       summaryAccount("ira", T::traditionalIRA, {{EntityType::stock, 1.0}}, 2000, false)});
}

// The run's state as a run starts it: every holding valued at its basis, with a ledger of long-held
// value for each stock and bond; its entries numbered from `numbering` when given.
RunState startState(RunContext& runner, bool keepDetail, std::shared_ptr<const EntityHandles> numbering = nullptr) {
  // Seeding gives the entities and their values; the bases and ledgers the checkpoint works on are
  // added below.
  RunState state = testing::seededRunState(runner, keepDetail);
  // Numbers belong to the table the entries were built on, so using other numbers means building a
  // second `RunEntities` and entering each entity again by id. This has to come before the bases
  // and ledgers are set, since those are stored in the entries and would be lost with the replaced
  // table.
  if (numbering) {
    RunEntities numbered(std::move(numbering));
    for (const auto& [id, entity] : state.entities) enterById(numbered, id, entity);
    state.entities = std::move(numbered);
  }
  // Basis equals value at the start, so any later difference between the two comes from the
  // checkpoints under test.
  for (const auto& [id, entity] : state.entities) {
    setCostBasisOf(state.entities, id, entity->value);
    const EntityType type = entity->entityType();
    if (type == EntityType::stock || type == EntityType::bond) {
      // A 2020 purchase is already past the 365-day holding period at the run's start, so the
      // whole value counts as long-term. A short-term amount seen later therefore comes from a
      // checkpoint or from a lot the test added itself. Cash gets no ledger.
      ledgerEntryOf(state.entities, id).addAcquisition(DateTime::utc(2020, 1, 1), testing::testRunStart, entity->value);
    }
  }
  return state;
}

// Sends one checkpoint for the entity that stands under `id` now, with that entity's own frequency
// and its number in the current entries. The id must be present, because the entity is
// dereferenced. Tests about the schedule build their event by hand instead, as a scheduled event
// keeps carrying the entity the run started with.
int64_t checkpoint(RunContext& runner, RunState& state, const std::string& id, const DateTime& time) {
  const EntityPtr entity = entityById(state.entities, id);
  return handleCheckPointEvent(
      runner, state,
      CheckPointEvent(time, entity, entity->eventFrequency, eventtag::checkpoint, testing::testRunStart, std::nullopt,
                      scheduledHandleIn(state.entities, *entity)));
}

// The stock calculator's answer for a holding of `value` over [from, to].
StockReturnResult expectedStock(double value, const DateTime& from, const DateTime& to, bool reinvest,
                                const testing::TestMarket& market = {}) {
  // Both the growth rate and the dividend yield of `market` must be set, since they are
  // dereferenced here. The frequency is fixed at quarterly, so the answer suits quarterly holdings
  // and not the annual one used in the one-cent test.
  ValuationSteps steps;
  return StockCalculator::accrue(steps, to, Frequency::quarterly, reinvest, from, computeYearFractionSpan(from, to),
                                 *market.capitalGrowthRate, *market.dividendYield, value);
}

// Simple interest at 3 % a year on a 365-day year: 2000 over 31 days earns 2000 * 0.03 * 31 / 365,
// about 5.10.
double simpleCashInterest(double value, double days) {
  return value * 0.03 * days / 365;
}

// The parameter is the `keepDetail` flag handed to `startState`, so each `TEST_P` below runs once
// for the full path and once for the lean one with the same expectations. Where the two may
// differ, the test asks `keepDetail()` itself.
class CheckpointPathTest : public ::testing::TestWithParam<bool> {
 protected:
  bool keepDetail() const { return GetParam(); }
};

// The name generator ends the test names in "Full" or "Lean" in place of an index, which shows at
// once which path failed.
INSTANTIATE_TEST_SUITE_P(FullAndLean, CheckpointPathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Full" : "Lean"; });

TEST_P(CheckpointPathTest, CheckpointNotAfterTheLastAccrualChangesNothingButTheAccrualMark) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());
  // Puts the last valuation at June 30, after the March 31 checkpoint, so there is no forward span
  // to accrue. The mark still takes the checkpoint's time, which here moves it backwards.
  setLastValuedOf(state.entities, "growth_stock_0", secondQuarterEnd);

  EXPECT_EQ(checkpoint(*runner, state, "growth_stock_0", firstQuarterEnd), 0);
  EXPECT_EQ(entityById(state, "growth_stock_0")->value, 5000);
  EXPECT_EQ(lastValuedAt(state.entities, "growth_stock_0"), firstQuarterEnd);
}

TEST_P(CheckpointPathTest, PaidOutDividendsGoToTheAccountsOtherCash) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());

  EXPECT_EQ(checkpoint(*runner, state, "payout_stock_0", firstQuarterEnd), 3);

  // The stock's share is 80 % of 10000. With reinvestment off, the calculator's `newValue` is the
  // stock without its dividends, and `dividends` is the amount that must turn up in the cash.
  const StockReturnResult stock = expectedStock(8000, testing::testRunStart, firstQuarterEnd, false);
  // Guards the cash check below: with a dividend near zero, that check would hardly tell whether
  // the payout had arrived.
  ASSERT_GT(stock.dividends, 1);
  EXPECT_DOUBLE_EQ(entityById(state, "payout_stock_0")->value, stock.newValue);
  // The cash earns its March interest on the old balance before the payout lands.
  EXPECT_NEAR(entityById(state, "payout_cash_1")->value, 2000 + simpleCashInterest(2000, 31) + stock.dividends, 1e-9);
  EXPECT_EQ(lastValuedAt(state.entities, "payout_cash_1"), firstQuarterEnd);
  // The account has cash of its own, so the payout is added to it; no separate cash entity is
  // entered and none is listed as made by the run.
  EXPECT_FALSE(containsId(state.entities, "payout_stock_0_cash_from_dividend"));
  EXPECT_TRUE(runner->runtimeCash().empty());
  // A paid-out dividend leaves the holding, so it neither raises the basis nor opens a lot. Price
  // growth does not touch the basis either; it raises the long-term value, which must add up to
  // the stock's new value.
  EXPECT_EQ(costBasisAt(state.entities, "payout_stock_0"), 8000);
  const HoldingPeriodLedger& ledger = ledgerAt(state.entities, "payout_stock_0");
  EXPECT_EQ(ledger.shortTermValue(), 0);
  EXPECT_NEAR(ledger.longTermValue(), stock.newValue, 1e-9);
  // The number the handler returns is 3 in both modes, while the full run records 4 derived
  // entities here and the lean run none. The return value is therefore not the size of
  // `periodDerived`.
  EXPECT_EQ(state.periodDerived.size(), keepDetail() ? 4u : 0u);
}

TEST_P(CheckpointPathTest, ReinvestedDividendsRaiseTheBasisAsAShortLot) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());

  // One less than for the paid-out dividend above, because no cash entity takes part.
  EXPECT_EQ(checkpoint(*runner, state, "growth_stock_0", firstQuarterEnd), 2);

  const StockReturnResult stock = expectedStock(5000, testing::testRunStart, firstQuarterEnd, true);
  EXPECT_DOUBLE_EQ(entityById(state, "growth_stock_0")->value, stock.newValue);
  // Only the dividend is new money put into the holding, so the basis rises by that amount and not
  // by the growth.
  EXPECT_DOUBLE_EQ(costBasisAt(state.entities, "growth_stock_0"), 5000 + stock.dividends);
  const HoldingPeriodLedger& ledger = ledgerAt(state.entities, "growth_stock_0");
  // The two parts must sum to the new value: the dividend is the newly bought, short-term part,
  // and the growth stays with the long-term value it came from.
  EXPECT_NEAR(ledger.shortTermValue(), stock.dividends, 1e-9);
  EXPECT_NEAR(ledger.longTermValue(), stock.newValue - stock.dividends, 1e-9);
  // `shortLots()` can still hold lots that have matured; those before `nextLotIndex()` are done
  // with. The difference is the number of lots still waiting, here the one bought with the
  // dividend.
  ASSERT_EQ(ledger.shortLots().size() - ledger.nextLotIndex(), 1u);
  // A lot matures 31,536,000 seconds, which is 365 days of 86,400 seconds, after it was bought.
  // The one bought on March 31, 2025 comes of age on March 31, 2026 at the same time of day.
  EXPECT_EQ(ledger.shortLots().back().maturesAt, firstQuarterEnd.add(std::chrono::seconds(31'536'000)));
}

// The schedule names a holding by the entity the run started with; the run's entry for it moves
// when entries ahead of it go and when it is removed and comes back. Each checkpoint must value
// the holding where its entry stands now, not where it stood at the last one.
TEST_P(CheckpointPathTest, ScheduledHoldingIsFoundAfterItsEntryMoves) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());
  const EntityPtr scheduled = entityById(state.entities, "growth_stock_0");
  // Taken once, before any entry moves, and used for both checkpoints. Looking it up again for the
  // second one would hide a handler that depends on the entry's position.
  const ScheduledEntityHandle carried = scheduledHandleIn(state.entities, *scheduled);
  const auto checkpointScheduled = [&](const DateTime& time) {
    return handleCheckPointEvent(*runner, state,
                                 CheckPointEvent(time, scheduled, scheduled->eventFrequency, eventtag::checkpoint,
                                                 testing::testRunStart, std::nullopt, carried));
  };
  EXPECT_EQ(checkpointScheduled(firstQuarterEnd), 2);
  const double firstValue = expectedStock(5000, testing::testRunStart, firstQuarterEnd, true).newValue;
  ASSERT_DOUBLE_EQ(entityById(state, "growth_stock_0")->value, firstValue);

  // Removing the first entry shifts those behind it. The assertion makes sure the removed entry is
  // not the holding itself, whose own removal follows separately.
  const std::string firstKey = state.entities.keys().front();
  ASSERT_NE(firstKey, "growth_stock_0");
  eraseEntry(state.entities, firstKey);
  // This pointer keeps the entity alive while it has no entry, so the same object can be entered
  // again below.
  const EntityPtr growth = entityById(state.entities, "growth_stock_0");
  eraseEntry(state.entities, "growth_stock_0");
  enterById(state.entities, "growth_stock_0", growth);
  // Taken after the removals, so the second checkpoint is the only thing that can change these
  // values. "growth" reinvests its dividends, so no other entry has a reason to change, and the
  // comparison afterwards is exact.
  std::vector<std::pair<std::string, double>> othersBefore;
  for (const auto& [id, entity] : state.entities) {
    if (id != "growth_stock_0") othersBefore.emplace_back(id, entity->value);
  }

  EXPECT_EQ(checkpointScheduled(secondQuarterEnd), 2);
  // The expected span starts at the first checkpoint and not at the run's start, so the
  // last-valued mark and the value must both survive the removal and the return. A lost mark would
  // accrue the first quarter twice.
  EXPECT_DOUBLE_EQ(entityById(state, "growth_stock_0")->value,
                   expectedStock(firstValue, firstQuarterEnd, secondQuarterEnd, true).newValue);
  EXPECT_EQ(lastValuedAt(state.entities, "growth_stock_0"), secondQuarterEnd);
  std::vector<std::pair<std::string, double>> othersAfter;
  for (const auto& [id, entity] : state.entities) {
    if (id != "growth_stock_0") othersAfter.emplace_back(id, entity->value);
  }
  EXPECT_EQ(othersAfter, othersBefore);
}

// A number that comes with a checkpoint names the holding's entry only in entries numbered from
// the same set-up: another set-up's number of the holding is another entry's here, and neither it
// nor a checkpoint without a number values anything.
TEST_P(CheckpointPathTest, AScheduledNumberCountsOnlyInEntriesOfItsOwnSetUp) {
  const auto runner = makeRunner();
  const auto ours = std::make_shared<EntityHandles>();
  // Numbers are given out by adding the entities of the start snapshot. The states below are built
  // on this same table, so `carried.setUp` can be matched with the table the entries use.
  for (const EntityPtr& entity : collectSnapshotEntities(runner->setup().startSnapshot())) ours->add(entity);
  const EntityPtr scheduled = entityById(startState(*runner, keepDetail(), ours).entities, "growth_stock_0");
  // The lookup goes by the entity's address, not its id, so it needs the very object that was
  // added to `ours`.
  const std::optional<EntityHandle> ourNumber = ours->findEntity(scheduled.get());
  ASSERT_TRUE(ourNumber);
  // If the holding were number 0 here too, the other set-up's 0 would name the right entry by
  // chance and the second case would prove nothing.
  ASSERT_NE(*ourNumber, 0u);
  // The other set-up numbers the holding 0, the number of another entry of ours.
  const auto other = std::make_shared<EntityHandles>();
  other->add(scheduled);
  const std::string& entryZero = ours->id(0);

  // `values` says whether the checkpoint should value the holding; where it is false, the handler
  // must throw.
  struct Case {
    const char* name;
    ScheduledEntityHandle carried;
    bool values;
  };
  const Case cases[] = {
      {"its own set-up's number", {.setUp = ours, .handle = *ourNumber}, true},
      {"another set-up's number", {.setUp = other, .handle = 0}, false},
      {"no number", {}, false},
  };
  // Each case starts from a fresh state on the same numbers, so a valuation in the first case
  // cannot leak into the later ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunState state = startState(*runner, keepDetail(), ours);
    const double entryZeroValue = entityById(state, entryZero)->value;
    const auto checkpointCarried = [&] {
      return handleCheckPointEvent(
          *runner, state,
          CheckPointEvent(firstQuarterEnd, scheduled, scheduled->eventFrequency, eventtag::checkpoint,
                          testing::testRunStart, std::nullopt, c.carried));
    };
    if (c.values) {
      EXPECT_EQ(checkpointCarried(), 2);
      EXPECT_DOUBLE_EQ(entityById(state, "growth_stock_0")->value,
                       expectedStock(5000, testing::testRunStart, firstQuarterEnd, true).newValue);
      EXPECT_EQ(lastValuedAt(state.entities, "growth_stock_0"), firstQuarterEnd);
    } else {
      // The exception is caught by hand so that its text can be checked: it names the id of the
      // scheduled holding, not the id of the entry that number 0 stands for here.
      try {
        checkpointCarried();
        FAIL() << "expected UnnumberedEntityError";
      } catch (const UnnumberedEntityError& error) {
        EXPECT_STREQ(error.what(), "The run's set-up gave no number to the entity id growth_stock_0");
      }
      // The refusal has to come before any write: the value is still the starting 5000 and no
      // last-valued mark was set.
      EXPECT_DOUBLE_EQ(entityById(state, "growth_stock_0")->value, 5000);
      EXPECT_EQ(lastValuedOf(state.entities, "growth_stock_0"), nullptr);
    }
    // Entry zero is what a handler would have valued by trusting the bare number, so neither its
    // value nor its mark may change in any of the cases.
    EXPECT_EQ(entityById(state, entryZero)->value, entryZeroValue);
    EXPECT_EQ(lastValuedOf(state.entities, entryZero), nullptr);
  }
}

TEST_P(CheckpointPathTest, AccountWithoutCashGetsTheFirstPayoutAsItsCash) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());
  // The id of the run-made cash is the id of the paying holding with a fixed ending, which lets
  // later payouts of the same holding find it again.
  const std::string payoutId = "nocash_stock_0_cash_from_dividend";

  checkpoint(*runner, state, "nocash_stock_0", firstQuarterEnd);

  const StockReturnResult first = expectedStock(5000, testing::testRunStart, firstQuarterEnd, false);
  // Must hold before the lookup below, whose result is dereferenced.
  ASSERT_TRUE(containsId(state.entities, payoutId));
  const EntityPtr payoutHeld = entityById(state, payoutId);
  const Entity& payout = *payoutHeld;
  EXPECT_EQ(payout.entityType(), EntityType::cash);
  EXPECT_EQ(payout.name, "Cash from Dividend for Stock");
  EXPECT_DOUBLE_EQ(payout.value, first.dividends);
  // The new cash has to be known to the account lookup as well as to the entries, and it is listed
  // in `runtimeCash()`, since no scheduled account set it up. Its mark is the payout's time, so
  // its interest starts from there.
  EXPECT_EQ(runner->accounts().accountIdByEntityId.at(payoutId), "nocash");
  EXPECT_EQ(idsOf(runner->runtimeCash(), state.entities), std::vector<std::string>{payoutId});
  EXPECT_EQ(lastValuedAt(state.entities, payoutId), firstQuarterEnd);

  checkpoint(*runner, state, "nocash_stock_0", secondQuarterEnd);

  // The second quarter starts from the stock's value after the first, which no longer contains the
  // dividend paid out.
  const StockReturnResult second = expectedStock(first.newValue, firstQuarterEnd, secondQuarterEnd, false);
  // The first payout earns a quarter of compound interest at 3 % before the second is added.
  // Adding first would also pay interest on money that arrived only at the end of the quarter.
  const double withInterest = FinancialCalculator::computeCompoundBalance(
                                  computeYearFractionSpan(firstQuarterEnd, secondQuarterEnd), first.dividends, 0.03)
                                  .balance;
  EXPECT_NEAR(entityById(state, payoutId)->value, withInterest + second.dividends, 1e-9);
  // Still one entry: the second payout went into the existing cash instead of making another.
  EXPECT_EQ(runner->runtimeCash().size(), 1u);
}

// No calculator values a plain asset or a debt: a checkpoint keeps its value and fields, marks it
// valued and enters it when the entries lack it, but not before the entity starts.
TEST_P(CheckpointPathTest, AssetsAndDebtsKeepTheirValueAndAreMarkedValued) {
  const auto car = std::make_shared<const Asset>(AssetParams{.id = "car",
                                                             .name = "Car",
                                                             .assetType = AssetType::vehicle,
                                                             .purchaseDate = DateTime::utc(2021, 1, 1),
                                                             .purchasePrice = 32000,
                                                             .currentValue = 18000});
  const auto card = std::make_shared<const Debt>(DebtParams{.id = "card",
                                                            .name = "Card",
                                                            .value = 2500,
                                                            .debtType = DebtType::creditCard,
                                                            .currentBalance = 2500,
                                                            .interestRate = 0.21,
                                                            .originationDate = testing::testRunStart});
  // Starts on June 30, after the March 31 checkpoint used below, which makes it the case that must
  // stay out of the entries.
  const auto lateCard = std::make_shared<const Debt>(DebtParams{.id = "late_card",
                                                                .name = "Late card",
                                                                .value = 700,
                                                                .originationDate = testing::testRunStart,
                                                                .startDate = secondQuarterEnd});
  // `entered` says whether the entity is put among the entries before the checkpoint,
  // `enteredAfter` whether it must be there afterwards.
  struct Case {
    EntityPtr entity;
    bool entered;
    bool enteredAfter;
  };
  for (const Case& c : {Case{car, true, true}, Case{card, true, true}, Case{card, false, true}, Case{car, false, true},
                        Case{lateCard, false, false}}) {
    SCOPED_TRACE(c.entity->id + (c.entered ? " entered" : " not entered"));
    const auto runner = makeRunner();
    RunState state = startState(*runner, keepDetail());
    // The set-up numbers every entity it schedules, entered or not.
    const ScheduledEntityHandle carried = scheduledHandleIn(state.entities, *c.entity);
    // Entering goes by the number in the handle, which exists even when no entry does. For the
    // other cases the checkpoint itself has to do this step.
    if (c.entered) state.entities.insertOrAssign(carried.handle, c.entity);
    const std::vector<std::string> keysBefore = state.entities.keys();

    EXPECT_EQ(handleCheckPointEvent(*runner, state,
                                    CheckPointEvent(firstQuarterEnd, c.entity, Frequency::monthly, eventtag::checkpoint,
                                                    testing::testRunStart, std::nullopt, carried)),
              0);

    // The mark is kept by number and not in the entry, so it is set even for the late card, which
    // has no entry.
    EXPECT_EQ(lastValuedAt(state.entities, c.entity->id), firstQuarterEnd);
    EXPECT_TRUE(state.periodDerived.empty());
    ASSERT_EQ(containsId(state.entities, c.entity->id), c.enteredAfter);
    // Nothing to compare for an entity that was not entered, but the other keys and their order
    // must be as they were.
    if (!c.enteredAfter) {
      EXPECT_EQ(state.entities.keys(), keysBefore);
      continue;
    }
    const EntityPtr afterHeld = entityById(state, c.entity->id);
    const Entity& after = *afterHeld;
    EXPECT_EQ(after.kind(), c.entity->kind());
    EXPECT_EQ(after.name, c.entity->name);
    EXPECT_EQ(after.value, c.entity->value);
    // The entity comes last both when the test entered it and when the checkpoint did, so a
    // checkpoint on an existing entry does not reorder the entries.
    EXPECT_EQ(state.entities.keys().back(), c.entity->id);
  }
}

TEST_P(CheckpointPathTest, NegativeStockIsLeftAlone) {
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());
  // Replaces the holding's entity under the same id. A value below zero gets no growth and no
  // dividend and counts no derived entity, yet the checkpoint is still marked as its last
  // valuation.
  enterById(state.entities, "growth_stock_0", holding(EntityType::stock, "growth_stock_0", -100));

  EXPECT_EQ(checkpoint(*runner, state, "growth_stock_0", firstQuarterEnd), 0);
  EXPECT_EQ(entityById(state, "growth_stock_0")->value, -100);
  EXPECT_EQ(lastValuedAt(state.entities, "growth_stock_0"), firstQuarterEnd);
}

TEST_P(CheckpointPathTest, HoldingWorthACentOrLessStartsAFreshLedger) {
  // A year at 2000 % growth takes a cent to 21 cents.
  const auto runner = makeRunner({.capitalGrowthRate = 20.0});
  RunState state = startState(*runner, keepDetail());
  // The entity is replaced, but the ledger from `startState` still holds 5000 of long-term value,
  // far more than the holding is worth. The checkpoint has to drop that ledger and not scale it.
  enterById(state.entities, "growth_stock_0", holding(EntityType::stock, "growth_stock_0", 0.01, Frequency::annual));
  const DateTime yearEnd = DateTime::utc(2025, 12, 31, 23, 59, 59, 555);

  checkpoint(*runner, state, "growth_stock_0", yearEnd);

  const EntityPtr advancedHeld = entityById(state, "growth_stock_0");
  const Entity& advanced = *advancedHeld;
  // What exceeds the grown 0.21 is the reinvested dividend. It is above zero but under a cent, and
  // the ledger checks below show that it gets no lot: the short-term value is 0.21 without it.
  const double reinvested = advanced.value - 0.21;
  ASSERT_GT(reinvested, 0);
  ASSERT_LT(reinvested, 0.01);
  const HoldingPeriodLedger& ledger = ledgerAt(state.entities, "growth_stock_0");
  EXPECT_EQ(ledger.longTermValue(), 0);
  EXPECT_NEAR(ledger.shortTermValue(), 0.21, 1e-9);
  ASSERT_EQ(ledger.shortLots().size() - ledger.nextLotIndex(), 1u);
  // The holding period begins again at this checkpoint, so the grown value is short-term until 365
  // days later, whatever the age of the earlier lots.
  EXPECT_EQ(ledger.shortLots().back().maturesAt, yearEnd.add(std::chrono::seconds(31'536'000)));
}

TEST_P(CheckpointPathTest, BondInterestOfHalfACentIsTaxedButNotReinvested) {
  ValuationSteps steps;
  const auto runner = makeRunner();
  RunState state = startState(*runner, keepDetail());
  // At 3 % a year, a quarter's interest on 0.68 is about 0.68 * 0.03 / 4 = 0.0051, just around
  // half a cent. The bounds asserted below keep the amount in that narrow range if the assumptions
  // change.
  enterById(state.entities, "bonds_bond_0", holding(EntityType::bond, "bonds_bond_0", 0.68));
  setCostBasisOf(state.entities, "bonds_bond_0", 0.68);
  // With the ledger gone, the checkpoint has to start one itself; the check further down expects a
  // ledger with no short-term value and no waiting lots.
  eraseLedger(state.entities, "bonds_bond_0");

  checkpoint(*runner, state, "bonds_bond_0", firstQuarterEnd);

  const BondReturnResult bond = BondCalculator::accrue(
      steps, computeYearFractionSpan(testing::testRunStart, firstQuarterEnd),
      {FinancialAssumption::bondYield(0.04), FinancialAssumption::bondInterestYield(0.03)}, 0.68, "bonds_bond_0");
  ASSERT_GT(bond.interest, 0.004);
  ASSERT_LT(bond.interest, 0.006);
  EXPECT_DOUBLE_EQ(entityById(state, "bonds_bond_0")->value, bond.newValue);
  // The interest is part of the bond's new value, but it is too small to count as a purchase, so
  // the basis stays where it was.
  EXPECT_EQ(costBasisAt(state.entities, "bonds_bond_0"), 0.68);
  const HoldingPeriodLedger& ledger = ledgerAt(state.entities, "bonds_bond_0");
  EXPECT_EQ(ledger.shortTermValue(), 0);
  EXPECT_EQ(ledger.shortLots().size(), ledger.nextLotIndex());

  // Tax is not subject to that threshold: the record carries the unrounded interest, so small
  // amounts still add up over a year.
  const std::vector<TaxableRecord> records = runner->taxProcessorManager().forYear(2025).records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].entityType, EntityType::interest);
  EXPECT_EQ(records[0].category, PlanActionCategory::interestAccrual);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable);
  EXPECT_DOUBLE_EQ(records[0].amount, bond.interest);
}

TEST_P(CheckpointPathTest, MissingDividendYieldFailsTheCheckpoint) {
  const auto runner = makeRunner({.dividendYield = std::nullopt});
  RunState state = startState(*runner, keepDetail());
  try {
    // Without a yield the handler throws instead of taking the dividend as zero. The test compares
    // the text by hand, and does not use `expectedStock`, which needs the yield to be there.
    checkpoint(*runner, state, "growth_stock_0", firstQuarterEnd);
    FAIL() << "expected MissingAssumptionException";
  } catch (const MissingAssumptionException& error) {
    EXPECT_STREQ(error.what(), "Required assumption of type DividendYield not found in assumptions list");
  }
}

// Compares the ledgers from the full run's side only; equal counts, checked first, rule out extra
// ones in the lean run. The loop goes over numbers and not entries, so numbers without a ledger
// are skipped, and the lean ledger is looked up by id.
void expectSameLedgers(const RunState& full, const RunState& lean) {
  ASSERT_EQ(full.entities.ledgerCount(), lean.entities.ledgerCount());
  for (EntityHandle handle = 0; handle < full.entities.handles().size(); ++handle) {
    if (full.entities.ledger(handle) == nullptr) continue;
    const std::string& id = full.entities.id(handle);
    const HoldingPeriodLedger& ledger = *full.entities.ledger(handle);
    SCOPED_TRACE(id);
    ASSERT_TRUE(hasLedger(lean.entities, id));
    const HoldingPeriodLedger& other = ledgerAt(lean.entities, id);
    EXPECT_DOUBLE_EQ(ledger.longTermValue(), other.longTermValue());
    EXPECT_DOUBLE_EQ(ledger.shortTermValue(), other.shortTermValue());
    // Only waiting lots are compared. The two runs may hold different numbers of matured lots at
    // the front, so each list is walked from its own `nextLotIndex()` with its own index.
    ASSERT_EQ(ledger.shortLots().size() - ledger.nextLotIndex(), other.shortLots().size() - other.nextLotIndex());
    for (size_t i = ledger.nextLotIndex(), j = other.nextLotIndex(); i < ledger.shortLots().size(); ++i, ++j) {
      EXPECT_DOUBLE_EQ(ledger.shortLots()[i].amount, other.shortLots()[j].amount);
      EXPECT_EQ(ledger.shortLots()[i].maturesAt, other.shortLots()[j].maturesAt);
    }
  }
}

// Records are compared position by position, so both runs must produce them in the same order and
// with the same ids. A failed `ASSERT` leaves only this helper; the calling test goes on.
void expectSameRecords(RunContext& full, RunContext& lean, int64_t year) {
  SCOPED_TRACE(year);
  const std::vector<TaxableRecord> expected = full.taxProcessorManager().forYear(year).records();
  const std::vector<TaxableRecord> actual = lean.taxProcessorManager().forYear(year).records();
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(actual[i].id, expected[i].id);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_DOUBLE_EQ(actual[i].amount, expected[i].amount);
    EXPECT_EQ(actual[i].entityType, expected[i].entityType);
    EXPECT_EQ(actual[i].generatedFromId, expected[i].generatedFromId);
    EXPECT_EQ(actual[i].taxTreatment, expected[i].taxTreatment);
    EXPECT_EQ(actual[i].category, expected[i].category);
    EXPECT_EQ(actual[i].time, expected[i].time);
  }
}

// A lean checkpoint changes the run's values, never an entity handed out before: the scheduled
// one and each recorded one keep the value they had.
TEST(CheckpointAccrualsTest, ALeanCheckpointLeavesTheEntitiesItHandedOutAsTheyWere) {
  ValuationSteps steps;
  const auto runner = makeRunner();
  RunState state = startState(*runner, false);
  const std::string id = "bonds_bond_0";
  // As the schedule makes it: the event carries the entity the run started with.
  const EntityPtr scheduled = entityById(state.entities, id);
  const ScheduledEntityHandle carried = scheduledHandleIn(state.entities, *scheduled);
  // Returns the entity that stands in the entries after the checkpoint, while the event keeps
  // carrying the starting one, whose value soon lags behind.
  const auto checkpointAt = [&](const DateTime& time) {
    handleCheckPointEvent(*runner, state,
                          CheckPointEvent(time, scheduled, Frequency::quarterly, eventtag::checkpoint,
                                          testing::testRunStart, std::nullopt, carried));
    return entityById(state.entities, id);
  };
  const auto bondAfter = [&steps](double value, const DateTime& from, const DateTime& to) {
    return BondCalculator::accrue(steps, computeYearFractionSpan(from, to),
                                  {FinancialAssumption::bondYield(0.04), FinancialAssumption::bondInterestYield(0.03)},
                                  value, "b")
        .newValue;
  };
  // Each expected value starts from the one before it, as the interest stays in the bond. If a
  // checkpoint took its start from the scheduled entity's 3000, the second and third values would
  // be too low.
  const double firstValue = bondAfter(3000, testing::testRunStart, firstQuarterEnd);
  const double secondValue = bondAfter(firstValue, firstQuarterEnd, secondQuarterEnd);
  const double thirdValue = bondAfter(secondValue, secondQuarterEnd, quarterEnd(2025, 3));

  const EntityPtr first = checkpointAt(firstQuarterEnd);
  EXPECT_EQ(scheduled->value, 3000);
  EXPECT_DOUBLE_EQ(first->value, firstValue);

  // A second reference to the same object, standing for a record of the period. Were the next
  // checkpoint to write into that object, the recorded value would change with it.
  const EntityPtr recorded = first;
  const EntityPtr second = checkpointAt(secondQuarterEnd);
  EXPECT_DOUBLE_EQ(recorded->value, firstValue);
  EXPECT_DOUBLE_EQ(second->value, secondValue);

  // A lean checkpoint brings only the value up to date; this field must pass unchanged from the
  // second entity to the one the third checkpoint leaves.
  const double inflationAdjusted = second->inflationAdjustedValue;
  checkpointAt(quarterEnd(2025, 3));
  EXPECT_DOUBLE_EQ(second->value, secondValue);
  EXPECT_DOUBLE_EQ(entityById(state, id)->value, thirdValue);
  EXPECT_EQ(entityById(state, id)->inflationAdjustedValue, inflationAdjusted);
}

TEST(CheckpointAccrualsTest, LeanAndFullAccrualsAgreeOverTwoYears) {
  // Each run needs its own runner, because tax records and run-made cash collect there and would
  // mix otherwise.
  const auto fullRunner = makeRunner();
  const auto leanRunner = makeRunner();
  RunState full = startState(*fullRunner, true);
  RunState lean = startState(*leanRunner, false);
  // Taken before the first checkpoint, so cash made during the run is not in the list and gets no
  // checkpoint of its own. It moves forward through payouts and the yearly step below.
  const std::vector<std::string> ids = full.entities.keys();

  size_t records = 0;
  for (const int64_t year : {2025, 2026}) {
    for (int64_t quarter = 1; quarter <= 4; ++quarter) {
      const DateTime time = quarterEnd(year, quarter);
      for (const std::string& id : ids) {
        SCOPED_TRACE(id + " " + time.toIso8601String());
        EXPECT_EQ(checkpoint(*leanRunner, lean, id, time), checkpoint(*fullRunner, full, id, time));
      }
    }
    // The year's tax event brings the run-made cash up to date.
    const DateTime taxTime = DateTime::utc(year, 12, 31, 23, 59, 59, 888);
    // The tax time is 888 milliseconds past the second and the quarter's end 555, so this follows
    // the December checkpoints on the same day and brings cash forward without going back in time.
    advanceRuntimeCashEntities(*fullRunner, full, taxTime);
    advanceRuntimeCashEntities(*leanRunner, lean, taxTime);
    expectSameRecords(*fullRunner, *leanRunner, year);
    records += fullRunner->taxProcessorManager().forYear(year).records().size();
  }

  // Guards against a pass in which neither run recorded anything and the comparisons held for
  // empty lists.
  EXPECT_GT(records, 0u);
  EXPECT_FALSE(full.periodDerived.empty());
  EXPECT_TRUE(lean.periodDerived.empty());
  // Order counts as well as content: run-made cash must enter both runs at the same point.
  ASSERT_EQ(full.entities.keys(), lean.entities.keys());
  for (const auto& [id, entity] : full.entities) {
    SCOPED_TRACE(id);
    EXPECT_DOUBLE_EQ(entityById(lean, id)->value, entity->value);
    EXPECT_EQ(entityById(lean, id)->entityType(), entity->entityType());
    EXPECT_EQ(lastValuedAt(lean.entities, id), lastValuedAt(full.entities, id));
  }
  // The accounts without cash of their own got one each from their payouts.
  EXPECT_TRUE(containsId(full.entities, "ira_stock_0_cash_from_dividend"));
  EXPECT_EQ(idsOf(fullRunner->runtimeCash(), full.entities), idsOf(leanRunner->runtimeCash(), lean.entities));
  // Bases are compared exactly and not within a tolerance, so both paths have to add the same
  // amounts in the same order.
  EXPECT_EQ(costBasesById(full.entities), costBasesById(lean.entities));
  expectSameLedgers(full, lean);
}

// The yields of "gift_stock_fund_stock_0" have ids that begin with the Roth IRA "gift", which
// shelters them, though a taxable account holds the stock; those of "solo_bond_ladder_bond_0"
// begin with "solo", no account, and so take their holding's taxable account.
TEST(CheckpointAccrualsTest, LeanAndFullAccrualsTreatYieldsByTheAccountTheirIdsName) {
  // Hides the file's own `makeRunner` with accounts whose ids are prefixes of one another. The
  // accounts must keep these names, as the match between a yield's id and an account is what is
  // being tested.
  const auto makeRunner = [] {
    return testing::makeTestRunner(
        {}, {},
        {summaryAccount("gift", T::rothIRA, {{EntityType::stock, 1.0}}, 1000),
         summaryAccount("gift_stock_fund", T::taxableInvestment, {{EntityType::stock, 1.0}}, 5000),
         summaryAccount("solo_bond_ladder", T::taxableInvestment, {{EntityType::bond, 0.7}, {EntityType::cash, 0.3}},
                        3000)});
  };
  const auto fullRunner = makeRunner();
  const auto leanRunner = makeRunner();
  RunState full = startState(*fullRunner, true);
  RunState lean = startState(*leanRunner, false);
  const std::vector<std::string> ids = full.entities.keys();
  for (int64_t quarter = 1; quarter <= 4; ++quarter) {
    for (const std::string& id : ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(checkpoint(*leanRunner, lean, id, quarterEnd(2025, quarter)),
                checkpoint(*fullRunner, full, id, quarterEnd(2025, quarter)));
    }
  }
  expectSameRecords(*fullRunner, *leanRunner, 2025);

  std::vector<std::string> sources;
  for (const TaxableRecord& record : leanRunner->taxProcessorManager().forYear(2025).records()) {
    sources.push_back(record.generatedFromId.value_or(""));
  }
  // The bond's interest has to appear among the taxed sources and the stock's dividend must not.
  // The first check also keeps the second from passing merely because there are no records.
  EXPECT_NE(std::find(sources.begin(), sources.end(), "solo_bond_ladder_bond_0"), sources.end());
  EXPECT_EQ(std::find(sources.begin(), sources.end(), "gift_stock_fund_stock_0"), sources.end());
}

// Less than a day after the last valuation nothing accrues; the lean checkpoint still matures the
// lots that come of age in between, as the full one does.
TEST(CheckpointAccrualsTest, ACheckpointWithinADayOfTheLastMaturesLotsAsTheFullOneDoes) {
  const auto fullRunner = makeRunner();
  const auto leanRunner = makeRunner();
  RunState full = startState(*fullRunner, true);
  RunState lean = startState(*leanRunner, false);
  // Bought a holding period before 18:00 on the day of the checks.
  const DateTime boughtAt = DateTime::utc(2024, 3, 31, 18, 0, 0, 0);
  for (RunState* state : {&full, &lean}) {
    for (const char* id : {"growth_stock_0", "bonds_bond_0"}) {
      // Adds 500 bought nine months before the run's start, hence still short-term then, to
      // ledgers that already hold long-term value. It matures 365 days after purchase, on March
      // 31, 2025 at 18:00.
      ledgerEntryOf(state->entities, id).addAcquisition(boughtAt, testing::testRunStart, 500);
    }
  }
  const std::vector<std::string> ids = full.entities.keys();
  // The noon checkpoint accrues the whole span while the lot is still short. The second comes just
  // under twelve hours later, too soon to accrue anything, but with 18:00 in between, so maturing
  // the lot is its only work on the ledger.
  for (const DateTime& time : {DateTime::utc(2025, 3, 31, 12, 0, 0, 0), firstQuarterEnd}) {
    for (const std::string& id : ids) {
      SCOPED_TRACE(id + " " + time.toIso8601String());
      EXPECT_EQ(checkpoint(*leanRunner, lean, id, time), checkpoint(*fullRunner, full, id, time));
      EXPECT_EQ(lastValuedAt(lean.entities, id), lastValuedAt(full.entities, id));
      EXPECT_DOUBLE_EQ(entityById(lean, id)->value, entityById(full, id)->value);
    }
  }
  expectSameRecords(*fullRunner, *leanRunner, 2025);
  expectSameLedgers(full, lean);
  // Only the dividend reinvested at noon is still short.
  EXPECT_LT(ledgerAt(lean.entities, "growth_stock_0").shortTermValue(), 100);
}

}  // namespace
}  // namespace kestrova::engine
