/*
 * Runs two trials one after the other on the same state and log, and checks the state both during
 * each trial and after it. Each pass starts from what the last one left, so anything not put back
 * would also upset the second pass.
 */
#include "engine/runner/run_state_trial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/run_entities_test_support.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr cashHolding(const std::string& id, double value) {
  return std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value));
}

// While a trial lasts the run's state keeps nothing, as a preview's copy would; its end drops
// what the trial added to each of the period's lists, puts the flags back and takes the entries'
// changes back.
TEST(RunStateTrialTest, KeepsNothingWhileItLastsAndLeavesTheStateAsItWas) {
  RunState run;
  run.entities.insertOrAssign("checking_cash", cashHolding("checking_cash", 100));
  run.keepDetail = true;
  run.keepEntityDetails = true;
  run.yieldsAsFigures = true;
  // Each of these lists starts with one entry, so a size of 1 afterwards means that the trial's
  // entry went, and the check of the front entry shows that the run's own one stayed.
  run.periodDerived.push_back(cashHolding("interest", 1));
  run.periodTaxEntities.push_back(cashHolding("tax", 2));
  run.periodYields.push_back({.value = 3});
  run.periodExpenses.push_back({.value = 4});
  run.periodIncomes.push_back({.value = 5});
  EntityTrialLog log;
  for (const bool previewCopy : {true, false}) {
    SCOPED_TRACE(previewCopy);
    {
      // The trial needs a name: an unnamed temporary would end with this statement, before the
      // checks below.
      const RunStateTrial trial(run, log, previewCopy);
      EXPECT_TRUE(run.entities.inTrial());
      EXPECT_FALSE(run.keepDetail);
      EXPECT_FALSE(run.keepEntityDetails);
      EXPECT_FALSE(run.yieldsAsFigures);
      EXPECT_EQ(run.previewCopy, previewCopy);
      // Slot 0 is checking_cash, the only entry so far. Its value goes from 100 to 40 and must
      // read 100 again after the block.
      run.entities.setValue(0, 40);
      run.entities.insertOrAssign("sale_cash", cashHolding("sale_cash", 60));
      run.periodDerived.push_back(cashHolding("sale", 6));
      run.periodTaxEntities.push_back(cashHolding("gain", 7));
      run.periodYields.push_back({.value = 8});
      run.periodExpenses.push_back({.value = 9});
      run.periodIncomes.push_back({.value = 10});
    }
    EXPECT_FALSE(run.entities.inTrial());
    EXPECT_EQ(run.entities.keys(), std::vector<std::string>{"checking_cash"});
    EXPECT_EQ(run.entities.value(0), 100);
    ASSERT_EQ(run.periodDerived.size(), 1u);
    EXPECT_EQ(run.periodDerived.front()->id, "interest");
    ASSERT_EQ(run.periodTaxEntities.size(), 1u);
    EXPECT_EQ(run.periodTaxEntities.front()->id, "tax");
    ASSERT_EQ(run.periodYields.size(), 1u);
    EXPECT_EQ(run.periodYields.front().value, 3);
    ASSERT_EQ(run.periodExpenses.size(), 1u);
    EXPECT_EQ(run.periodExpenses.front().value, 4);
    ASSERT_EQ(run.periodIncomes.size(), 1u);
    EXPECT_EQ(run.periodIncomes.front().value, 5);
    EXPECT_TRUE(run.keepDetail);
    EXPECT_TRUE(run.keepEntityDetails);
    EXPECT_TRUE(run.yieldsAsFigures);
    // In the first pass the trial had set this to true, so false here shows that the flag was
    // restored.
    EXPECT_FALSE(run.previewCopy);
  }
}

}  // namespace
}  // namespace kestrova::engine
