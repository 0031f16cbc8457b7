/*
 * Checks that a leased working copy of a run's state comes out the same whether its storage is
 * new, left over from an earlier lease or changed by a trial. The fixture builds one small run,
 * spoil alters a copy much as a trial would, and expectFreshCopy compares a copy with the run. The
 * scratch lives as long as the fixture, so leases within a test pass their spares on to later
 * ones, which is where stale data would show.
 */
#include "engine/runner/run_state_scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr cash(const std::string& id, double value) {
  return std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value));
}

class RunStateScratchTest : public ::testing::Test {
 protected:
  RunStateScratchTest() {
    run.entitiesById.insertOrAssign("checking_cash", cash("checking_cash", 100));
    run.entitiesById.insertOrAssign("brokerage_stock", cash("brokerage_stock", 5000));
    run.valuesById.insertOrAssign("brokerage_stock", 3000);
    run.holdingLedgers["brokerage_stock"].addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 5000);
    run.lastProcessedById.emplace("checking_cash", DateTime::utc(2030, 6, 30));
    // Set so that a copy which carried over the detail flag or the period's records would fail
    // expectFreshCopy, which wants false and an empty list.
    run.keepDetail = true;
    run.periodDerived.push_back(cash("derived", 1));
  }

  // What a trial leaves in its copy: replaced, moved, added and sold-out holdings, marks and
  // records.
  static void spoil(RunState& copy) {
    // The same keys in another order, and one key more.
    copy.entitiesById.erase("checking_cash");
    copy.entitiesById.insertOrAssign("checking_cash", cash("checking_cash", 0));
    copy.valuesById.insertOrAssign("brokerage_stock", 1);
    // The copy now has two values against the run's one, so the next copyOf must replace the whole
    // map and not just assign values.
    copy.valuesById.insertOrAssign("other_stock", 2);
    copy.holdingLedgers.erase("brokerage_stock");
    copy.holdingLedgers["other_stock"].addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 9);
    copy.lastProcessedById.insert_or_assign("checking_cash", DateTime::utc(2030, 12, 31));
    copy.periodDerived.push_back(cash("sale", 2));
    copy.withdrawalAccumulator.insertOrAssign("cash", 5);
    copy.keepDetail = true;
  }

  // The copy is what a new RunState copied from the run would be.
  void expectFreshCopy(const RunState& copy, bool withMarks, bool previewCopy) const {
    // Asserted first because the loop below dereferences what find returns. The order of the keys
    // counts too, so a map that spoil reordered must be put back in the run's order.
    ASSERT_EQ(copy.entitiesById.keys(), run.entitiesById.keys());
    // This compares pointers: the copy shares the run's entities and does not clone them.
    for (const auto& [id, entity] : run.entitiesById) EXPECT_EQ(*copy.entitiesById.find(id), entity) << id;
    EXPECT_EQ(copy.valuesById, run.valuesById);
    ASSERT_EQ(copy.holdingLedgers.size(), 1u);
    EXPECT_EQ(copy.holdingLedgers.at("brokerage_stock").shortTermValue(), 5000);
    // One lot even after repeated copies shows that ledgers are assigned, not added to.
    EXPECT_EQ(copy.holdingLedgers.at("brokerage_stock").shortLots().size(), 1u);
    EXPECT_EQ(copy.lastProcessedById, withMarks ? run.lastProcessedById : decltype(run.lastProcessedById){});
    EXPECT_TRUE(copy.periodDerived.empty());
    EXPECT_TRUE(copy.periodTaxEntities.empty());
    EXPECT_TRUE(copy.withdrawalAccumulator.empty());
    EXPECT_FALSE(copy.keepDetail);
    EXPECT_EQ(copy.previewCopy, previewCopy);
  }

  RunState run;
  RunStateScratch scratch;
};

TEST_F(RunStateScratchTest, ACopyMadeAgainIsFreshWhateverTheLastUseLeftInIt) {
  for (const bool withMarks : {true, false}) {
    for (const bool spoiled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "marks " << withMarks << ", spoiled " << spoiled);
      {
        RunStateScratch::Lease first(scratch);
        // Marks are copied here in both cases, so the pass without marks has some to drop.
        RunState& copy = first.copyOf(run, true, false);
        if (spoiled) spoil(copy);
      }
      RunStateScratch::Lease again(scratch);
      expectFreshCopy(again.copyOf(run, withMarks, true), withMarks, true);
      // Twice in one lease, as the trials of one preview do.
      spoil(again.copyOf(run, withMarks, true));
      expectFreshCopy(again.copyOf(run, withMarks, false), withMarks, false);
    }
  }
}

TEST_F(RunStateScratchTest, NestedLeasesHaveCopiesOfTheirOwnAndAnEndedOneHoldsNoEntityOfTheRun) {
  const EntityPtr checking = *run.entitiesById.find("checking_cash");
  {
    RunStateScratch::Lease outer(scratch);
    RunState& candidate = outer.copyOf(run, true, false);
    spoil(candidate);
    {
      RunStateScratch::Lease inner(scratch);
      expectFreshCopy(inner.copyOf(run, false, true), false, true);
    }
    // The 0 comes from spoil and has outlived the inner lease's fresh copy, so the two leases
    // share no map.
    EXPECT_EQ((*candidate.entitiesById.find("checking_cash"))->value, 0);
    EXPECT_EQ(candidate.holdingLedgers.count("brokerage_stock"), 0u);
  }
  // The run's map and this test's handle, nothing kept by the spares.
  EXPECT_EQ(checking.use_count(), 2);
}

}  // namespace
}  // namespace kestrova::engine
