#include "engine/runner/state/run_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/debt.h"

namespace kestrova::engine {
namespace {

EntityPtr stock(const std::string& id, double value = 100) {
  return std::make_shared<BasicEntity>(BasicEntity::stock(id, id, value, Frequency::quarterly));
}

EntityPtr cash(const std::string& id, double value = 100) {
  return std::make_shared<BasicEntity>(BasicEntity::cash(id, id, value));
}

EntityPtr debt(const std::string& id, double balance) {
  return std::make_shared<Debt>(DebtParams{.id = id,
                                           .name = id,
                                           .value = balance,
                                           .currentBalance = balance,
                                           .interestRate = 0.2,
                                           .originationDate = DateTime::utc(2020, 1, 1)});
}

EntityPtr financedHouse(double value, double loanBalance) {
  return std::make_shared<Asset>(AssetParams{.id = "b",
                                             .name = "b",
                                             .assetType = AssetType::house,
                                             .purchaseDate = DateTime::utc(2020, 1, 1),
                                             .currentValue = value,
                                             .loanBalance = loanBalance});
}

// Entries a, b, c entered in that order.
class RunEntitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"a", "b", "c"}) enterById(entities_, id, stock(id));
  }

  RunEntities entities_;
};

// An id keeps its handle while its entry comes and goes; the entries keep their order, a new
// entry of an old id joins at the end.
TEST_F(RunEntitiesTest, AnIdKeepsItsHandleWhileItsEntryComesAndGoes) {
  const EntityHandle b = *handleById(entities_, "b");
  EXPECT_TRUE(eraseEntry(entities_, "a"));
  EXPECT_FALSE(eraseEntry(entities_, "a"));
  EXPECT_FALSE(containsId(entities_, "a"));
  EXPECT_EQ(entities_.positionOf(*entities_.handles().find("a")), RunEntities::absent);
  EXPECT_EQ(entities_.positionOf(b), 0u);
  EXPECT_EQ(enterById(entities_, "a", stock("a", 7)), 0u);
  EXPECT_EQ(entities_.keys(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(entities_.positionOf(0), 2u);
  EXPECT_EQ(*handleById(entities_, "b"), b);
  EXPECT_EQ(entityAt(entities_, "a")->value, 7);
  EXPECT_THROW(static_cast<void>(entityAt(entities_, "missing")), ArgumentError);
}

// What the withdrawal index and the account tables key on: entries added, removed, hidden,
// shown, or taking another kind or type; a new value of the same kind keeps it.
TEST_F(RunEntitiesTest, TheKeyRevisionChangesWhenEntriesOrTheirKindsDo) {
  struct Case {
    const char* name;
    std::function<void(RunEntities&)> change;
    bool changesRevision;
  };
  const std::vector<Case> cases{
      {"a new value", [](RunEntities& e) { enterById(e, "b", stock("b", 5)); }, false},
      {"a new entry", [](RunEntities& e) { enterById(e, "d", stock("d")); }, true},
      {"an entry removed", [](RunEntities& e) { eraseEntry(e, "b"); }, true},
      {"another type", [](RunEntities& e) { enterById(e, "b", cash("b")); }, true},
      {"another kind", [](RunEntities& e) { enterById(e, "b", debt("b", 1)); }, true},
      {"shown only in part", [](RunEntities& e) { e.showOnly({*handleById(e, "a")}); }, true},
      {"every entry removed", [](RunEntities& e) { e.clear(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunEntities entities = entities_;
    const uint64_t before = entities.keyRevision();
    EXPECT_EQ(before, entities_.keyRevision());
    c.change(entities);
    EXPECT_EQ(entities.keyRevision() != before, c.changesRevision);
  }
}

// A withdrawal from one account sees its entries only; entries entered meanwhile stay after the
// others once all are shown again.
TEST_F(RunEntitiesTest, EntriesShownInPartComeBackInTheirOrderWithTheNewOnesAfter) {
  std::vector<EntityHandle> full = entities_.showOnly({*handleById(entities_, "c"), *handleById(entities_, "a")});
  EXPECT_EQ(entities_.keys(), (std::vector<std::string>{"c", "a"}));
  EXPECT_FALSE(containsId(entities_, "b"));
  EXPECT_EQ(entityById(entities_, "b"), nullptr);
  enterById(entities_, "pool", cash("pool"));
  enterById(entities_, "c", stock("c", 3));
  entities_.showAgain(std::move(full));
  EXPECT_EQ(entities_.keys(), (std::vector<std::string>{"a", "b", "c", "pool"}));
  EXPECT_EQ(entityAt(entities_, "c")->value, 3);
  for (size_t position = 0; position < entities_.size(); ++position) {
    EXPECT_EQ(entities_.positionOf(entities_.inOrder()[position]), position);
  }
}

// Clearing the entries, as the balance reset does, leaves cost bases, ledgers and marks to be
// cleared on their own; a copy shares the numbering, so an id numbered in one answers in both.
TEST_F(RunEntitiesTest, ClearingEntriesKeepsTheHoldingsDataAndCopiesShareTheNumbering) {
  const EntityHandle a = *handleById(entities_, "a");
  entities_.setCostBasis(a, 80);
  entities_.ledgerEntry(a).addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 100);
  entities_.setLastValued(a, DateTime::utc(2030, 3, 31));
  RunEntities copy = entities_;
  const EntityHandle pool = enterById(copy, "pool", cash("pool"));
  EXPECT_EQ(entities_.handles().find("pool"), pool);
  EXPECT_FALSE(entities_.holds(pool));

  entities_.clear();
  EXPECT_TRUE(entities_.empty());
  EXPECT_EQ(*entities_.costBasis(a), 80);
  EXPECT_EQ(entities_.ledgerCount(), 1u);
  EXPECT_EQ(*entities_.lastValued(a), DateTime::utc(2030, 3, 31));
  entities_.clearCostBases();
  entities_.clearLedgers();
  entities_.clearMarks();
  EXPECT_EQ(entities_.costBasis(a), nullptr);
  EXPECT_EQ(entities_.ledger(a), nullptr);
  EXPECT_EQ(entities_.lastValued(a), nullptr);
  EXPECT_EQ(*copy.costBasis(a), 80);
  EXPECT_EQ(copy.keys(), (std::vector<std::string>{"a", "b", "c", "pool"}));
}

// An entry's values change in the entries alone: the entity entered (the set-up's) and entities
// handed out before stay as they were, an entity is made only while the values differ from the
// entered ones (-0 differs from 0), and a copy's changes and the run's stay apart.
TEST_F(RunEntitiesTest, ValuesChangeInTheEntriesAloneAndEntitiesAreMadeOnlyWhenAsked) {
  const EntityPtr setUp = cash("checking_cash", 1000);
  const EntityHandle checking = enterById(entities_, "checking_cash", setUp);
  EXPECT_EQ(entities_.entity(checking), setUp);

  entities_.setValue(checking, 1200);
  entities_.setInflationAdjustedValue(checking, 1100);
  EXPECT_EQ(setUp->value, 1000);
  EXPECT_EQ(entities_.value(checking), 1200);
  EXPECT_EQ(entities_.fields(checking).name, "checking_cash");
  const EntityPtr made = entities_.entity(checking);
  EXPECT_NE(made, setUp);
  EXPECT_EQ(made->value, 1200);
  EXPECT_EQ(made->inflationAdjustedValue, 1100);
  EXPECT_EQ(made->name, "checking_cash");
  entities_.setValue(checking, 1000);
  entities_.setInflationAdjustedValue(checking, 1000);
  EXPECT_EQ(entities_.entity(checking), setUp);
  entities_.setValue(checking, -0.0);
  EXPECT_TRUE(std::signbit(entities_.entity(checking)->value));
  EXPECT_EQ(made->value, 1200);

  RunEntities preview = entities_;
  preview.setValue(checking, 900);
  entities_.setValue(checking, 1500);
  EXPECT_EQ(made->value, 1200);
  EXPECT_EQ(preview.value(checking), 900);
  EXPECT_EQ(entities_.value(checking), 1500);
  EXPECT_EQ(entities_.netWorth(), 100 + 100 + 100 + 1500);
}

// The quick test before the run's sums of holdings sees a value below zero however it was
// written; -0 and NaN are not below zero.
TEST_F(RunEntitiesTest, AnyValueBelowZeroSeesEveryWayAValueIsWritten) {
  const EntityHandle a = *handleById(entities_, "a");
  const EntityHandle b = *handleById(entities_, "b");
  const std::vector<std::pair<std::string, std::function<void()>>> writes = {
      {"setValue", [&] { entities_.setValue(a, -1); }},
      {"setAssetValues",
       [&] {
         entities_.insertOrAssign(b, financedHouse(300000, 200000));
         entities_.setAssetValues(b, 190000, 200000);
       }},
      {"setDebtBalance",
       [&] {
         entities_.insertOrAssign(b, debt("b", 10));
         entities_.setDebtBalance(b, -0.5);
       }},
      {"insertOrAssign", [&] { enterById(entities_, "pool", cash("pool", -2)); }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    for (const char* id : {"a", "b", "pool"}) enterById(entities_, id, stock(id));
    EXPECT_FALSE(entities_.anyValueBelowZero());
    write();
    EXPECT_TRUE(entities_.anyValueBelowZero());
  }
  for (const char* id : {"a", "b", "pool"}) enterById(entities_, id, stock(id));
  entities_.setValue(a, -0.0);
  entities_.setValue(b, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(entities_.anyValueBelowZero());
}

// The count behind the check follows a value back above zero on every path that writes one: a
// value written below zero twice, an asset's equity back above its loan, a holding entered anew; an
// entry removed below zero leaves its value counted until its id is entered again, and a copy's
// writes leave the original's count alone.
TEST_F(RunEntitiesTest, TheCountOfValuesBelowZeroFollowsEachValueBackAboveZero) {
  const EntityHandle a = *handleById(entities_, "a");
  const EntityHandle b = *handleById(entities_, "b");
  struct Case {
    const char* name;
    std::function<void(RunEntities&)> writes;
    bool belowZeroAfter;
  };
  const std::vector<Case> cases{
      {"written below twice, then above",
       [&](RunEntities& e) {
         e.setValue(a, -1);
         e.setValue(a, -2);
         e.setValue(a, 1);
       },
       false},
      {"an asset's equity back above its loan",
       [&](RunEntities& e) {
         e.insertOrAssign(b, financedHouse(300000, 200000));
         e.setAssetValues(b, 190000, 200000);
         e.setAssetValues(b, 210000, 199000);
       },
       false},
      {"removed below zero",
       [&](RunEntities& e) {
         e.setValue(a, -5);
         eraseEntry(e, "a");
       },
       true},
      {"removed below zero, entered again",
       [&](RunEntities& e) {
         e.setValue(a, -5);
         eraseEntry(e, "a");
         e.clear();
         enterById(e, "a", stock("a", 7));
       },
       false},
      {"a new holding below zero, assigned again",
       [&](RunEntities& e) {
         const EntityHandle pool = enterById(e, "pool", cash("pool", -2));
         EXPECT_TRUE(e.anyValueBelowZero());
         e.insertOrAssign(pool, cash("pool", 3));
       },
       false},
      {"a copy below zero",
       [&](RunEntities& e) {
         RunEntities copy = e;
         copy.setValue(a, -1);
         EXPECT_TRUE(copy.anyValueBelowZero());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunEntities entities = entities_;
    c.writes(entities);
    EXPECT_EQ(entities.anyValueBelowZero(), c.belowZeroAfter);
  }
}

// A set-up's number finds an id without hashing it in entries numbered from that set-up, also
// where their numbering extends the set-up's with ids of its own; entries numbered on their own
// keep none of its numbers and find nothing by them; a default number finds none, and an id
// without an entry is found in none.
TEST(RunEntitiesSetUpHandleTest, ASetUpsNumberFindsTheIdOnlyInEntriesNumberedFromIt) {
  auto setUp = std::make_shared<EntityHandles>();
  for (const char* id : {"a", "b"}) setUp->add(stock(id));
  const SetUpHandle a = setUp->setUpHandleOf("a");
  const SetUpHandle b = setUp->setUpHandleOf("b");
  EXPECT_EQ(setUp->setUpHandleOf("missing"), SetUpHandle{});

  RunEntities fromSetUp(setUp);
  enterById(fromSetUp, "a", stock("a"));
  EXPECT_EQ(fromSetUp.heldAt(a), a.handle);
  EXPECT_EQ(fromSetUp.heldAt(b), std::nullopt);
  EXPECT_EQ(fromSetUp.heldAt(SetUpHandle{}), std::nullopt);

  RunEntities extending(*setUp);
  enterById(extending, "extra", stock("extra"));
  enterById(extending, "a", stock("a"));
  EXPECT_EQ(extending.heldAt(a), a.handle);
  EXPECT_EQ(extending.heldAt(b), std::nullopt);
  EXPECT_EQ(extending.heldAt(SetUpHandle{}), std::nullopt);
  eraseEntry(extending, "a");
  EXPECT_EQ(extending.heldAt(a), std::nullopt);

  RunEntities ownNumbers;
  enterById(ownNumbers, "b", stock("b"));
  enterById(ownNumbers, "a", stock("a"));
  EXPECT_EQ(ownNumbers.heldAt(a), std::nullopt);
  EXPECT_EQ(ownNumbers.heldAt(b), std::nullopt);
}

// A preview's copy holds the run's entities: values, bases and ledgers changed in it hand out the
// run's own entities, and what it enters, removes or changes stays in the copy, as the run's
// changes stay out of it.
TEST_F(RunEntitiesTest, ACopyHoldsTheEntitiesAndEachSideKeepsWhatItChanges) {
  const EntityHandle a = *handleById(entities_, "a");
  const EntityHandle c = *handleById(entities_, "c");
  entities_.setValue(c, 50);
  const Entity* runA = &entities_.fields(a);
  const Entity* runC = &entities_.fields(c);
  {
    RunEntities copy = entities_;
    copy.setValue(a, 40);
    copy.costBasisEntry(a) = 30;
    copy.ledgerEntry(a).addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 40);
    EXPECT_EQ(&copy.fields(a), runA);

    RunEntities nested = copy;
    nested.setValue(c, 7);
    eraseEntry(nested, "b");
    enterById(nested, "pool", cash("pool"));
    EXPECT_EQ(nested.entity(c)->value, 7);
    EXPECT_EQ(copy.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(copy.entity(c)->value, 50);
    nested.clear();
    copy.clear();
  }
  EXPECT_EQ(entities_.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(entities_.entity(a).get(), runA);
  EXPECT_EQ(entities_.value(a), 100);
  EXPECT_EQ(entities_.costBasis(a), nullptr);
  EXPECT_EQ(entities_.ledger(a), nullptr);
  EXPECT_EQ(entities_.fields(*handleById(entities_, "b")).id, "b");
  EXPECT_EQ(&entities_.fields(c), runC);
  EXPECT_EQ(entities_.entity(c)->value, 50);

  const RunEntities kept = entities_;
  entities_.setValue(c, 60);
  eraseEntry(entities_, "a");
  EXPECT_EQ(kept.entity(c)->value, 50);
  EXPECT_EQ(kept.fields(a).id, "a");
  EXPECT_EQ(entities_.value(c), 60);
}

// An asset's market value and loan balance change in the entries alone: the entity made of them
// keeps the asset's other fields, and the set-up's asset, an entity kept from before and a copy
// keep the balances they had.
TEST(RunEntitiesAssetTest, AnAssetKeepsItsOtherFieldsAndAKeptOneItsOldBalance) {
  const auto setUp = std::make_shared<const Asset>(AssetParams{.id = "house",
                                                               .name = "House",
                                                               .assetType = AssetType::house,
                                                               .purchaseDate = DateTime::utc(2020, 1, 1),
                                                               .currentValue = 300000,
                                                               .loanBalance = 200000,
                                                               .inflationAdjustedValue = 90000});
  RunEntities entities;
  const EntityHandle house = enterById(entities, "house", setUp);
  EXPECT_EQ(entities.marketValue(house), 300000);
  EXPECT_EQ(entities.balanceOwed(house), 200000);
  EXPECT_EQ(entities.value(house), 100000);

  entities.setAssetValues(house, 310000, 195000);
  entities.setAssetValues(house, 312000, 194000);
  const EntityPtr kept = entities.entity(house);
  const auto& asset = static_cast<const Asset&>(*kept);
  EXPECT_EQ(asset.currentValue, 312000);
  EXPECT_EQ(asset.loanBalance, 194000);
  EXPECT_EQ(asset.value, 118000);
  EXPECT_EQ(asset.inflationAdjustedValue, 90000);
  EXPECT_EQ(asset.name, "House");
  EXPECT_EQ(asset.assetType, AssetType::house);
  EXPECT_EQ(setUp->loanBalance, 200000);
  EXPECT_EQ(setUp->value, 100000);

  const RunEntities copy = entities;
  entities.setAssetValues(house, 320000, 190000);
  EXPECT_EQ(asset.loanBalance, 194000);
  EXPECT_EQ(copy.value(house), 118000);
  EXPECT_EQ(static_cast<const Asset&>(*copy.entity(house)).currentValue, 312000);
  EXPECT_EQ(static_cast<const Asset&>(*entities.entity(house)).loanBalance, 190000);
  EXPECT_EQ(entities.value(house), 130000);
  EXPECT_EQ(entities.netWorth(), 130000);
}

// A preview's copy pays a debt down while the run's debt keeps its balance, and what each made of
// the debt shows its own balance; net worth takes each side's balance off.
TEST(RunEntitiesDebtTest, APreviewCopyPaysADebtWhileTheRunsKeepsItsBalance) {
  RunEntities run;
  enterById(run, "checking", cash("checking", 5000));
  const EntityHandle card = enterById(run, "card", debt("card", 3000));
  run.setDebtBalance(card, 2900);

  RunEntities preview = run;
  preview.setDebtBalance(card, 2400);
  preview.setValue(*handleById(preview, "checking"), 4500);

  EXPECT_EQ(run.balanceOwed(card), 2900);
  EXPECT_EQ(static_cast<const Debt&>(*run.entity(card)).currentBalance, 2900);
  EXPECT_EQ(run.entity(card)->value, 2900);
  EXPECT_EQ(run.netWorth(), 5000 - 2900);
  EXPECT_EQ(static_cast<const Debt&>(*preview.entity(card)).currentBalance, 2400);
  EXPECT_EQ(preview.netWorth(), 4500 - 2400);
  EXPECT_EQ(static_cast<const Debt&>(run.fields(card)).interestRate, 0.2);
}

// Values summed in the entries' order, a debt's balance taken off; 0.1 + 0.2 + 0.3 differs from
// 0.3 + 0.2 + 0.1 in the last bit, so the order shows.
TEST(RunEntitiesNetWorthTest, SumsInTheEntriesOrderWithDebtsTakenOff) {
  RunEntities entities;
  enterById(entities, "x", cash("x", 0.1));
  enterById(entities, "y", cash("y", 0.2));
  enterById(entities, "z", cash("z", 0.3));
  EXPECT_EQ(entities.netWorth(), 0.1 + 0.2 + 0.3);
  EXPECT_NE(entities.netWorth(), 0.3 + 0.2 + 0.1);
  enterById(entities, "card", debt("card", 1));
  EXPECT_EQ(entities.netWorth(), 0.1 + 0.2 + 0.3 - 1);
}

}  // namespace
}  // namespace kestrova::engine
