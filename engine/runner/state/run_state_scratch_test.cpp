/*
 * Checks that a run copy made in a RunStateScratch lease matches the run no matter what an earlier
 * copy held. The fixture builds a small run, `spoil` alters a copy the way a trial would, and
 * `expectFreshCopy` compares a later copy with the run. One test copies again within a lease and
 * after one has ended; the other nests two leases, then verifies that the run is unchanged and
 * that nothing else still holds its entities.
 */
#include "engine/runner/state/run_state_scratch.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr cash(const std::string& id, double value) {
  return std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value));
}

class RunStateScratchTest : public ::testing::Test {
 protected:
  RunStateScratchTest() {
    // The order of entry counts: the tests compare keys as a sequence, checking_cash before
    // brokerage_stock.
    enterById(run.entities, "checking_cash", cash("checking_cash", 100));
    enterById(run.entities, "brokerage_stock", cash("brokerage_stock", 5000));
    setCostBasisOf(run.entities, "brokerage_stock", 3000);
    ledgerEntryOf(run.entities, "brokerage_stock")
        .addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 5000);
    setLastValuedOf(run.entities, "checking_cash", DateTime::utc(2030, 6, 30));
    // Both differ from what a fresh copy shows, no detail and no derived entities, so a copy that
    // merely took over the run's fields would fail.
    run.keepDetail = true;
    run.periodDerived.push_back(cash("derived", 1));
  }

  // What a trial leaves in its copy: replaced, moved, added and sold-out holdings, marks and
  // records.
  static void spoil(RunState& copy) {
    // The same keys in another order, and one key more.
    eraseEntry(copy.entities, "checking_cash");
    // Entering the key after erasing it puts it behind brokerage_stock. The value 0, against the
    // run's 100, is how the nested test recognises this copy.
    enterById(copy.entities, "checking_cash", cash("checking_cash", 0));
    // Changes the value through the copy's handle; the run's own entity must still read 5000
    // afterwards.
    copy.entities.setValue(*handleById(copy.entities, "brokerage_stock"), 2000);
    setCostBasisOf(copy.entities, "brokerage_stock", 1);
    setCostBasisOf(copy.entities, "other_stock", 2);
    // With this ledger gone and one made for other_stock, the copy still has one ledger, so a
    // count alone would not reveal a stale copy.
    eraseLedger(copy.entities, "brokerage_stock");
    ledgerEntryOf(copy.entities, "other_stock").addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 9);
    setLastValuedOf(copy.entities, "checking_cash", DateTime::utc(2030, 12, 31));
    copy.periodDerived.push_back(cash("sale", 2));
    copy.withdrawalAccumulator.insertOrAssign(WithdrawalAccountBucket::cash, 5);
    copy.keepDetail = true;
  }

  // The copy is what a new RunState copied from the run would be.
  void expectFreshCopy(const RunState& copy, bool previewCopy) const {
    // Stops here on a mismatch, since the comparisons below look entities up by these keys.
    ASSERT_EQ(copy.entities.keys(), run.entities.keys());
    // Compares pointers, not contents: a copy shares the run's entity objects until it replaces
    // them.
    for (const auto& [id, entity] : run.entities) EXPECT_EQ(entityById(copy.entities, id), entity) << id;
    EXPECT_EQ(costBasesById(copy.entities), costBasesById(run.entities));
    ASSERT_EQ(copy.entities.ledgerCount(), 1u);
    EXPECT_EQ(ledgerAt(copy.entities, "brokerage_stock").shortTermValue(), 5000);
    EXPECT_EQ(ledgerAt(copy.entities, "brokerage_stock").shortLots().size(), 1u);
    EXPECT_EQ(marksById(copy.entities), marksById(run.entities));
    EXPECT_TRUE(copy.periodDerived.empty());
    EXPECT_TRUE(copy.periodTaxEntities.empty());
    EXPECT_TRUE(copy.withdrawalAccumulator.empty());
    EXPECT_FALSE(copy.keepDetail);
    EXPECT_EQ(copy.previewCopy, previewCopy);
  }

  RunState run;
  // Shared by the leases of one test; gtest builds a new fixture for each test, so no spare copy
  // passes from one to the next.
  RunStateScratch scratch;
};

TEST_F(RunStateScratchTest, ACopyMadeAgainIsFreshWhateverTheLastUseLeftInIt) {
  // The first pass gives back a copy just as it was made, the second one whose keys, order,
  // ledgers and marks differ from the run's.
  for (const bool spoiled : {false, true}) {
    SCOPED_TRACE(testing::Message() << "spoiled " << spoiled);
    {
      // The block ends this lease before the next begins, so that the next can receive the storage
      // this one used.
      RunStateScratch::Lease first(scratch);
      RunState& copy = first.copyOf(run, false);
      if (spoiled) spoil(copy);
    }
    RunStateScratch::Lease again(scratch);
    // The flag goes from false to true here and back to false below, so it has to be set by each
    // copy and not left from the last.
    expectFreshCopy(again.copyOf(run, true), true);
    // Twice in one lease, as the trials of one preview do.
    spoil(again.copyOf(run, true));
    expectFreshCopy(again.copyOf(run, false), false);
  }
}

// Nested copies that enter, remove, sell and value leave the run exactly as it was.
TEST_F(RunStateScratchTest, NestedLeasesHaveCopiesOfTheirOwnAndAnEndedOneHoldsNoEntityOfTheRun) {
  // Held so that the end of the test can check that the run still has the same objects, and count
  // who shares this one.
  const EntityPtr checking = entityById(run.entities, "checking_cash");
  const EntityPtr stock = entityById(run.entities, "brokerage_stock");
  const uint64_t revision = run.entities.keyRevision();
  const std::map<std::string, DateTime> marks = marksById(run.entities);
  {
    RunStateScratch::Lease outer(scratch);
    RunState& candidate = outer.copyOf(run, false);
    spoil(candidate);
    {
      // Taken while the outer lease is alive. If both had the same storage, this copy would
      // overwrite `candidate`, which would then read 100 and have its brokerage_stock ledger back.
      RunStateScratch::Lease inner(scratch);
      expectFreshCopy(inner.copyOf(run, true), true);
    }
    EXPECT_EQ(entityById(candidate.entities, "checking_cash")->value, 0);
    EXPECT_EQ(hasLedger(candidate.entities, "brokerage_stock"), 0u);
  }
  EXPECT_EQ(run.entities.keys(), (std::vector<std::string>{"checking_cash", "brokerage_stock"}));
  EXPECT_EQ(entityById(run.entities, "checking_cash"), checking);
  EXPECT_EQ(entityById(run.entities, "brokerage_stock"), stock);
  EXPECT_EQ(stock->value, 5000);
  // An equal revision also rules out entries that were removed and put back, which equal keys
  // would not show.
  EXPECT_EQ(run.entities.keyRevision(), revision);
  EXPECT_EQ(costBasesById(run.entities), (std::map<std::string, double>{{"brokerage_stock", 3000}}));
  EXPECT_EQ(ledgerAt(run.entities, "brokerage_stock").shortTermValue(), 5000);
  EXPECT_EQ(marksById(run.entities), marks);
  EXPECT_EQ(run.periodDerived.size(), 1u);
  EXPECT_TRUE(run.keepDetail);
  // The run's map and this test's handle, nothing kept by the spares.
  EXPECT_EQ(checking.use_count(), 2);
}

}  // namespace
}  // namespace kestrova::engine
