/*
 * These tests advance cash to chosen instants and check the interest it earns. Most start from a
 * plan with 1000 in a bank account and 500 of cash in a Roth IRA, build a runner with or without a
 * rate, and seed a state from it. An advance then shows up in up to three places: the holding's
 * value and valuation mark in the state, the interest entities in `periodDerived`, and the year's
 * records held by the runner's tax processor. Expected amounts are simple interest, balance times
 * rate times whole days over 365, and a later advance builds on the balance the earlier one left.
 */
#include "engine/runner/run/cash_interest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner/loop/holding_test_support.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

using testing::holding;

// The last instant of June as the run stamps it here, with its 555 milliseconds. From June 1, or
// from a mark at the end of May 31, it counts as 30 days.
const DateTime juneEnd = DateTime::utc(2025, 6, 30, 23, 59, 59, 555);

// Advances the entry under `id` as a run advances the entries it holds; nothing for an id the
// entries lack.
void advanceCashTo(RunContext& run, RunState& state, const std::string& id, const DateTime& instant) {
  if (const std::optional<EntityHandle> handle = handleById(state.entities, id)) {
    advanceCashEntityTo(run, state, *handle, instant);
  }
}

// The Roth account is given as a summary, all of it cash, so its holding appears under the id
// `roth_cash_0`. Passing `nullopt` gives a plan without a rate.
testing::TestRun bankAndRothRunner(std::optional<double> cashInterestRate) {
  return testing::makeTestRunner(
      {.cashInterestRate = cashInterestRate}, {testing::cashAccount("bank", 1000)},
      {testing::summaryAccount("roth", InvestmentAccountType::rothIRA, {{EntityType::cash, 1.0}}, 500)});
}

TEST(CashInterestTest, AccruesFromTheStartOfTheCurrentPeriodWithoutALastCheckpoint) {
  const auto runner = bankAndRothRunner(0.05);
  // With `true`, the interest entities are kept in `periodDerived`. Tests that seed with `false`
  // find that list empty however much interest is booked.
  RunState state = testing::seededRunState(*runner, true);

  // The seeded state has no valuation mark for this cash, so the start has to come from the
  // holding's own frequency. The advance sets the mark that the next one will start from.
  advanceCashTo(*runner, state, "bank_cash", juneEnd);

  // A monthly holding starts at June 1, not at the plan's start: 30 days of simple interest.
  const double interest = 1000 * 0.05 * 30 / 365;
  EXPECT_NEAR(entityById(state, "bank_cash")->value, 1000 + interest, 1e-9);
  EXPECT_EQ(lastValuedAt(state.entities, "bank_cash"), juneEnd);
  // One advance leaves one interest entity, dated from the start of the accrual to the instant and
  // linked to the cash it came from.
  ASSERT_EQ(state.periodDerived.size(), 1u);
  const Entity& derived = *state.periodDerived.front();
  EXPECT_EQ(derived.id, "bank_cash_interest");
  EXPECT_EQ(derived.name, "Interest for " + entityById(state, "bank_cash")->name);
  EXPECT_EQ(derived.entityType(), EntityType::interest);
  EXPECT_EQ(derived.startDate, DateTime::utc(2025, 6, 1));
  EXPECT_EQ(derived.endDate, juneEnd);
  ASSERT_TRUE(derived.generatedFrom);
  EXPECT_EQ(derived.generatedFrom->id, "bank_cash");

  // The tax record carries the same 4.11 that was added to the balance (1000 * 0.05 * 30 / 365).
  // Its source is the cash holding, not the account around it.
  const std::vector<TaxableRecord> records = runner->taxProcessorManager().forYear(2025).records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NEAR(records[0].amount, interest, 1e-9);
  EXPECT_EQ(records[0].category, PlanActionCategory::interestAccrual);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable);
  EXPECT_EQ(records[0].generatedFromId, "bank_cash");
}

TEST(CashInterestTest, KeptInterestIsThatOfItsOwnPeriod) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, true);
  advanceCashTo(*runner, state, "bank_cash", juneEnd);
  // The second advance starts at the mark left by the first, so it covers 31 days and earns on
  // 1004.11 rather than 1000.
  advanceCashTo(*runner, state, "bank_cash", DateTime::utc(2025, 7, 31, 23, 59, 59, 555));

  // 30 days of June, then 31 days of July on the June balance.
  const double june = 1000 + 1000 * 0.05 * 30 / 365;
  EXPECT_NEAR(entityById(state, "bank_cash")->value, june + june * 0.05 * 31 / 365, 1e-9);
  ASSERT_EQ(state.periodDerived.size(), 2u);
  // Read after both advances, so the June entity must still hold its own 4.11 and not be changed
  // by July's 4.26.
  EXPECT_NEAR(state.periodDerived[0]->value, 1000 * 0.05 * 30 / 365, 1e-9);
  EXPECT_NEAR(state.periodDerived[1]->value, june * 0.05 * 31 / 365, 1e-9);
}

TEST(CashInterestTest, APreviewsCopyEarnsItsInterestWithoutTellingTheYear) {
  // A settlement preview works on a copy of the holdings; the run books the same interest itself
  // when it settles, so a report from the copy would tax it twice.
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, true);
  // The flag on the state is enough by itself to stop the report: `advanceCashTo` passes no
  // `InterestReporting`, so the default `report` is in force here.
  state.previewCopy = true;

  advanceCashTo(*runner, state, "bank_cash", juneEnd);
  advanceCashTo(*runner, state, "roth_cash_0", juneEnd);

  // The copy's balance must still grow, since a preview that left the interest out would show less
  // cash than the run will have.
  EXPECT_NEAR(entityById(state, "bank_cash")->value, 1000 + 1000 * 0.05 * 30 / 365, 1e-9);
  EXPECT_TRUE(runner->taxProcessorManager().forYear(2025).records().empty());
}

// Through its handle the cash's valuation mark is found: an entry whose entity was replaced since,
// now at a new address, must still find it.
TEST(CashInterestTest, AdvanceThroughTheEntryFindsTheMarkOfAReplacedEntity) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);
  // Taken once and used throughout: the handle stays the same while the entity behind it is
  // exchanged.
  const EntityHandle entry = *handleById(state.entities, "bank_cash");
  advanceCashEntityTo(*runner, state, entry, juneEnd);
  const double june = 1000 + 1000 * 0.05 * 30 / 365;
  EXPECT_NEAR(state.entities.entity(entry)->value, june, 1e-9);

  // Puts an equal copy, June's interest included, under the same handle. A mark tied to the
  // entity's address would be lost at this step.
  state.entities.insertOrAssign(
      entry, std::make_shared<const BasicEntity>(static_cast<const BasicEntity&>(*state.entities.entity(entry))));
  // The same instant again, so nothing may be added. Were the mark lost, the accrual would start
  // over at June 1 and add about 4.13.
  advanceCashEntityTo(*runner, state, entry, juneEnd);
  EXPECT_NEAR(state.entities.entity(entry)->value, june, 1e-9);

  advanceCashEntityTo(*runner, state, entry, DateTime::utc(2025, 7, 31, 23, 59, 59, 555));
  EXPECT_NEAR(state.entities.entity(entry)->value, june + june * 0.05 * 31 / 365, 1e-9);
  EXPECT_EQ(lastValuedAt(state.entities, "bank_cash"), DateTime::utc(2025, 7, 31, 23, 59, 59, 555));
}

TEST(CashInterestTest, SecondAdvanceAccruesOnlySinceTheLastAndNeverBackwards) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);
  advanceCashTo(*runner, state, "bank_cash", juneEnd);
  const double afterJune = entityById(state, "bank_cash")->value;

  // Neither the same instant nor an earlier one may change anything. The value is compared exactly
  // below because no interest should be added at all.
  advanceCashTo(*runner, state, "bank_cash", juneEnd);
  advanceCashTo(*runner, state, "bank_cash", DateTime::utc(2025, 6, 15));
  EXPECT_EQ(entityById(state, "bank_cash")->value, afterJune);
  // The mark must not move back to June 15 either, or the next advance would pay the second half
  // of June again, 25 days instead of 10.
  EXPECT_EQ(lastValuedAt(state.entities, "bank_cash"), juneEnd);

  // This instant lacks the 555 milliseconds of the mark, so slightly less than ten times 24 hours
  // has passed. Ten days are still expected.
  advanceCashTo(*runner, state, "bank_cash", DateTime::utc(2025, 7, 10, 23, 59, 59));
  EXPECT_NEAR(entityById(state, "bank_cash")->value, afterJune * (1 + 0.05 * 10 / 365), 1e-9);
  EXPECT_TRUE(state.periodDerived.empty());
}

// Later on the day it was last valued, cash has no whole accrual day to earn on: it keeps its value
// and is valued up to the later instant.
TEST(CashInterestTest, ALaterInstantOfTheSameDayOnlyMovesTheValuationOn) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, true);
  // Sets the mark by hand to ten in the morning, which leaves less than a day up to `juneEnd`.
  setLastValuedOf(state.entities, "bank_cash", DateTime::utc(2025, 6, 30, 10));

  advanceCashTo(*runner, state, "bank_cash", juneEnd);

  EXPECT_EQ(entityById(state, "bank_cash")->value, 1000);
  EXPECT_EQ(lastValuedAt(state.entities, "bank_cash"), juneEnd);
  // The state keeps derived entities, so an empty list shows that no interest entity of zero is
  // made for a span without a whole day.
  EXPECT_TRUE(state.periodDerived.empty());
}

TEST(CashInterestTest, TaxFreeAccountInterestIsStillReportedWithItsTreatment) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);

  // The 500 in the Roth account earns about 2.05 for June. A tax-free treatment labels the record
  // but does not hold it back.
  advanceCashTo(*runner, state, "roth_cash_0", juneEnd);

  const std::vector<TaxableRecord> records = runner->taxProcessorManager().forYear(2025).records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].entityType, EntityType::interest);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxFree);
  EXPECT_NEAR(records[0].amount, 500 * 0.05 * 30 / 365, 1e-9);
}

// Interest of cash under two treatments, credited in turn and into the next year, joins one bucket
// per treatment and year, each summing exactly what its cash earned there.
TEST(CashInterestTest, InterestCreditedInTurnJoinsItsOwnBucketOfItsOwnYear) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);
  const std::vector<std::string> cash{"bank_cash", "roth_cash_0"};
  const auto valuesNow = [&] {
    return std::vector<double>{entityById(state, cash[0])->value, entityById(state, cash[1])->value};
  };
  const std::vector<double> start = valuesNow();
  // Bank and Roth take turns, so each credit goes to a different treatment from the one before it
  // and must still find its own bucket.
  for (const DateTime& instant : {juneEnd, DateTime::utc(2025, 7, 31, 23, 59, 59)}) {
    for (const std::string& id : cash) advanceCashTo(*runner, state, id, instant);
  }
  // The values after the July 31 advance, the last one in 2025.
  const std::vector<double> yearEnd = valuesNow();
  // This advance runs from the July mark into January, 184 days. The whole amount goes to 2026,
  // the year of the instant, and is not split at the turn of the year.
  for (const std::string& id : cash) advanceCashTo(*runner, state, id, DateTime::utc(2026, 1, 31, 23, 59, 59));
  const std::vector<double> end = valuesNow();

  const auto expectBuckets = [&](int64_t year, const std::vector<double>& from, const std::vector<double>& to) {
    const std::vector<TaxableRecord> records = runner->taxProcessorManager().forYear(year).records();
    // The assertion guards the indexing below. On failure it leaves just this lambda, so the other
    // year is still checked.
    ASSERT_EQ(records.size(), 2u) << year;
    EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable) << year;
    EXPECT_EQ(records[1].taxTreatment, TaxTreatment::taxFree) << year;
    // Index 0 is the bank and index 1 the Roth in both the records and the value lists, so a
    // bucket must equal the growth of its own cash.
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(records[i].amount, to[i] - from[i], 1e-9) << year;
  };
  expectBuckets(2025, start, yearEnd);
  expectBuckets(2026, yearEnd, end);
}

// The treatment of a cash entry's interest is remembered between accruals, but only while the
// accounts stand: cash outside any account that an account takes in earns interest under the
// account's treatment from then on.
TEST(CashInterestTest, InterestFollowsTheAccountThatTakesItsCashIn) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);
  // Added to the entries directly and tied to no account, which is why its June interest has an
  // unknown treatment.
  const EntityHandle savings =
      enterById(state.entities, "savings", holding(EntityType::cash, "savings", 1000, Frequency::monthly));
  setLastValuedOf(state.entities, "savings", DateTime::utc(2025, 5, 31, 23, 59, 59, 555));

  advanceCashTo(*runner, state, "savings", juneEnd);
  // The account takes the cash in between two accruals. A treatment still remembered from June
  // would put July's interest into the unknown bucket and leave one record instead of two.
  runner->registerRuntimeHolding(savings, "savings", "roth");
  advanceCashTo(*runner, state, "savings", DateTime::utc(2025, 7, 31, 23, 59, 59, 555));

  // 30 days of June outside any account, then 31 days of July inside the Roth IRA.
  const double june = 1000 * 0.05 * 30 / 365;
  const double july = (1000 + june) * 0.05 * 31 / 365;
  const std::vector<TaxableRecord> records = runner->taxProcessorManager().forYear(2025).records();
  ASSERT_EQ(records.size(), 2u);
  // June's 4.11 keeps the treatment it was booked under; joining the account later does not move
  // it.
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::unknown);
  EXPECT_NEAR(records[0].amount, june, 1e-9);
  EXPECT_EQ(records[1].taxTreatment, TaxTreatment::taxFree);
  EXPECT_NEAR(records[1].amount, july, 1e-9);
}

TEST(CashInterestTest, MissingRateFailsTheAccrual) {
  const auto runner = bankAndRothRunner(std::nullopt);
  RunState state = testing::seededRunState(*runner, false);
  // The question can be asked without an exception, so a caller can find out beforehand whether an
  // accrual would fail.
  EXPECT_FALSE(hasCashInterestAssumption(*runner, juneEnd));
  try {
    advanceCashTo(*runner, state, "bank_cash", juneEnd);
    FAIL() << "expected MissingAssumptionException";
  } catch (const MissingAssumptionException& error) {
    // Pins the exact text of the message, not just the type of the exception.
    EXPECT_STREQ(error.what(), "Required assumption of type CashInterestRate not found in assumptions list");
  }
}

TEST(CashInterestTest, OnlyCashEntitiesAccrue) {
  const auto runner = bankAndRothRunner(0.05);
  RunState state = testing::seededRunState(*runner, false);
  enterById(state.entities, "bank_stock_9", holding(EntityType::stock, "bank_stock_9", 100));
  advanceCashTo(*runner, state, "bank_stock_9", juneEnd);
  // An id the entries lack stops in the helper, before `advanceCashEntityTo` is reached.
  advanceCashTo(*runner, state, "missing", juneEnd);
  EXPECT_EQ(entityById(state, "bank_stock_9")->value, 100);
  // The stock must not even gain a valuation mark, though it was offered for an advance.
  EXPECT_TRUE(!state.entities.hasMarks());
}

TEST(RuntimeCashInterestTest, AdvancesOnlyRuntimeCashAndOnlyWithARate) {
  const EntityPtr pool = holding(EntityType::cash, "income_pool", 200, Frequency::monthly);
  const auto seeded = [&](RunContext& runner) {
    RunState state = testing::seededRunState(runner, false);
    enterById(state.entities, "income_pool", pool);
    setLastValuedOf(state.entities, "income_pool", DateTime::utc(2025, 5, 31, 23, 59, 59));
    return state;
  };

  const auto runner = bankAndRothRunner(0.05);
  RunState state = seeded(*runner);
  // The pool is cash and has a mark, but it is not yet listed in `runtimeCash`, so it stays at
  // 200.
  advanceRuntimeCashEntities(*runner, state, juneEnd);
  EXPECT_EQ(entityById(state, "income_pool")->value, 200);

  // Listed as runtime cash without an entity behind it. The advance has to pass over it and must
  // not create one.
  insertId(runner->runtimeCash(), state.entities, "gone_cash");
  insertId(runner->runtimeCash(), state.entities, "income_pool");
  advanceRuntimeCashEntities(*runner, state, juneEnd);
  EXPECT_NEAR(entityById(state, "income_pool")->value, 200 * (1 + 0.05 * 30 / 365), 1e-9);
  // Cash from the plan's own accounts is not in the runtime list and keeps its value.
  EXPECT_EQ(entityById(state, "bank_cash")->value, 1000);
  EXPECT_FALSE(containsId(state.entities, "gone_cash"));

  const auto noRate = bankAndRothRunner(std::nullopt);
  RunState withoutRate = seeded(*noRate);
  insertId(noRate->runtimeCash(), withoutRate.entities, "income_pool");
  // Without a rate this returns quietly and leaves the 200 as it is, whereas advancing a single
  // cash entry throws.
  advanceRuntimeCashEntities(*noRate, withoutRate, juneEnd);
  EXPECT_EQ(entityById(withoutRate, "income_pool")->value, 200);
}

}  // namespace
}  // namespace kestrova::engine
