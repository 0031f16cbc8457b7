/*
 * Checks that plans and the financial state follow a change in the household: orphaned user ids
 * are re-pointed to members or cleared, and a removed member's references are dropped. planNaming
 * builds a plan around two user ids and userLines flattens its references to text, so a result can
 * be compared with hand-written lines or with a plan built directly on the expected ids. Shared
 * pointers are compared directly where untouched plans, rows and accounts must come back as the
 * same objects. The tests at the end apply the same ideas to the owners of cash and investment
 * accounts.
 */
#include "app/plan/plan_user_migration.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/plan/account_owner_migration.h"
#include "app/plan/plan_test_support.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using namespace testing;
using engine::FinancialPlanPtr;
using engine::UserAccountContext;

// A dash marks an absent value in all three overloads, so an expected line shows a dropped
// reference instead of leaving it out.
std::string text(const std::optional<std::string>& id) {
  return id.value_or("-");
}
// An offset of zero prints the user alone and any other offset carries its sign: {B, 0} gives "B",
// {B, -6} gives "B-6" and {B, 6} gives "B+6".
std::string text(const std::optional<DateAnchor>& anchor) {
  if (!anchor) return "-";
  return anchor->monthsOffset == 0 ? anchor->userId : fmt::format("{}{:+}", anchor->userId, anchor->monthsOffset);
}
std::string text(const std::optional<int64_t>& number) {
  return number ? std::to_string(*number) : "-";
}

// Every user reference of the plan, one line per part, for comparison with hand-written lines.
std::vector<std::string> userLines(const engine::FinancialPlan& plan) {
  std::vector<std::string> lines;
  for (const auto& row : plan.incomes) {
    lines.push_back(fmt::format("income {} owner={} start={} end={}", row->id, text(row->ownerId),
                                text(row->startAnchor), text(row->endAnchor)));
  }
  for (const auto& row : plan.expenses) {
    lines.push_back(fmt::format("expense {} owner={} start={} end={}", row->id, text(row->ownerId),
                                text(row->startAnchor), text(row->endAnchor)));
  }
  for (const auto& row : plan.autoInvestments) {
    lines.push_back(
        fmt::format("investment {} start={} end={}", row->name, text(row->startAnchor), text(row->endAnchor)));
  }
  for (const auto& entry : plan.milestones.users) {
    lines.push_back(fmt::format("milestone {} {} {} {}", entry.userId, text(entry.retirementYear),
                                text(entry.retirementMonth), text(entry.longevityAge)));
  }
  for (const auto& benefit : plan.socialSecurityBenefits.users) {
    lines.push_back(fmt::format("benefit {} {}", benefit.userId, benefit.startYear));
  }
  // An existing but empty list still gives the line "ages ", while a missing list gives none, so a
  // test can tell an emptied column list from an absent one.
  if (plan.projectionViewSettings && plan.projectionViewSettings->selectedUserAgeIds) {
    lines.push_back(fmt::format("ages {}", fmt::join(*plan.projectionViewSettings->selectedUserAgeIds, ",")));
  }
  return lines;
}

// Copies the ordered map into a vector so that EXPECT_EQ also compares the order in which the
// renames were made.
std::vector<std::pair<std::string, std::string>> pairs(const UserIdRenames& renames) {
  return {renames.begin(), renames.end()};
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// One plan naming the members `first` and `second` in every kind of reference.
FinancialPlanPtr planNaming(const std::string& first, const std::string& second) {
  // The references are split between the ids: first owns salary-1 and anchors its end and the
  // Brokerage start, second owns salary-2 and anchors travel with an offset of six months.
  // Clearing one id must therefore leave the other's references standing.
  auto plan = emptyPlan();
  plan.incomes = {income("salary-1", {.ownerId = first, .endAnchor = DateAnchor{first, 0}}),
                  income("salary-2", {.ownerId = second})};
  plan.expenses = {expense("travel", {.endAnchor = DateAnchor{second, -6}})};
  plan.autoInvestments = {investment("Brokerage", "cash-1_cash", "brokerage", DateAnchor{first, 0})};
  plan.milestones.users = {{.userId = first, .retirementYear = 2035, .retirementMonth = 6, .longevityAge = 90},
                           {.userId = second, .retirementYear = 2037}};
  plan.socialSecurityBenefits.users = {{.userId = first, .startYear = 2037, .annualAmount = 24000},
                                       {.userId = second, .startYear = 2039, .annualAmount = 18000}};
  plan.projectionViewSettings =
      engine::ProjectionViewSettings{std::vector<std::string>{"netWorth"}, std::vector<std::string>{first, second}};
  return share(std::move(plan));
}

// Gives the lines of a plan built directly on these ids, because a rewritten plan should read like
// one that had the new ids from the start.
Lines linesNaming(const std::string& first, const std::string& second) {
  return userLines(*planNaming(first, second));
}

// quick-primary goes to the member the household names as primary and quick-spouse to the other
// one, whatever the member order. With members B, A and an unknown primary Z, the first member B
// stands in, which leaves A for the spouse.
TEST(RecoverPlanUserReferencesTest, QuestionnaireIdsFollowTheHouseholdEverywhere) {
  struct Case {
    std::string name;
    UserAccountContext household;
    Pairs renames;
  };
  const std::vector<Case> cases{
      {"primary and spouse",
       household({member("A"), member("B")}, "A"),
       {{"quick-primary", "A"}, {"quick-spouse", "B"}}},
      // The primary member, not the first, takes the questionnaire's primary.
      {"primary listed second",
       household({member("B"), member("A")}, "A"),
       {{"quick-primary", "A"}, {"quick-spouse", "B"}}},
      {"primary names nobody: the first member",
       household({member("B"), member("A")}, "Z"),
       {{"quick-primary", "B"}, {"quick-spouse", "A"}}},
  };
  const auto plan = planNaming("quick-primary", "quick-spouse");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto recovery = recoverPlanUserReferences(plan, &c.household);
    EXPECT_EQ(pairs(recovery.userIdRenames), c.renames);
    EXPECT_TRUE(recovery.clearedUserIds.empty());
    EXPECT_FALSE(recovery.anchorsOnly);
    EXPECT_TRUE(recovery.hasChanges());
    // renames[0] must hold the primary's pair and renames[1] the spouse's, because their targets
    // are passed here as first and second.
    EXPECT_EQ(userLines(*recovery.plan), linesNaming(c.renames[0].second, c.renames[1].second));
    // The stored plan is not touched.
    EXPECT_EQ(userLines(*plan), linesNaming("quick-primary", "quick-spouse"));
  }
}

// Compares whole JSON documents instead of userLines, which prints only a few fields of each part,
// so other data lost while copying a row can show up here.
TEST(RecoverPlanUserReferencesTest, RewrittenRowsKeepEverythingElse) {
  const auto plan = planNaming("quick-primary", "quick-spouse");
  const auto members = household({member("A"), member("B")}, "A");
  const auto recovered = recoverPlanUserReferences(plan, &members).plan;
  auto expected = planNaming("A", "B")->toJson();
  EXPECT_EQ(recovered->toJson().dump(), expected.dump());
  // The list holds investments through a base type, so a copy made as that base would lose the
  // concrete class.
  EXPECT_NE(dynamic_cast<const engine::FixedAmountAutoInvestment*>(recovered->autoInvestments[0].get()), nullptr);
}

// An orphan here is an id that the plan names but the household doesn't list, and a free member is
// one the plan doesn't name yet. An orphan takes a member only when the match is unambiguous;
// otherwise clearUnresolved decides between dropping its references and leaving the plan alone.
TEST(RecoverPlanUserReferencesTest, AmbiguousOrphansArePairedOnlyOneToOne) {
  struct Case {
    std::string name;
    FinancialPlanPtr plan;
    UserAccountContext household;
    bool clearUnresolved;
    Pairs renames;
    Lines cleared;
    Lines lines;  // empty: the very same plan comes back
  };
  // "quick-primary" next to the target member A, which the plan already uses.
  auto usesTarget = emptyPlan();
  usesTarget.incomes = {income("salary-a", {.ownerId = "A"}), income("salary-q", {.ownerId = "quick-primary"})};
  const auto usesTargetPlan = share(usesTarget);
  // Only the spouse is orphaned: the first free member other than the target takes it.
  auto spouseOnly = emptyPlan();
  spouseOnly.incomes = {income("salary-s", {.ownerId = "quick-spouse"})};
  const auto spouseOnlyPlan = share(spouseOnly);

  // With A already named, quick-primary can't take its usual target. One other member, B, leaves a
  // single choice; B and C together leave two, so no pair is made. X and Y aren't questionnaire
  // ids, so two free members don't give them a match either. Clearing them removes the milestones
  // and benefits and empties the age columns, hence the bare "ages " line.
  const std::vector<Case> cases{
      {"one orphan, one free member",
       usesTargetPlan,
       household({member("A"), member("B")}, "A"),
       true,
       {{"quick-primary", "B"}},
       {},
       {"income salary-a owner=A start=- end=-", "income salary-q owner=B start=- end=-"}},
      {"one orphan, two free members, cleared",
       usesTargetPlan,
       household({member("A"), member("B"), member("C")}, "A"),
       true,
       {},
       {"quick-primary"},
       {"income salary-a owner=A start=- end=-", "income salary-q owner=- start=- end=-"}},
      {"one orphan, two free members, kept",
       usesTargetPlan,
       household({member("A"), member("B"), member("C")}, "A"),
       false,
       {},
       {},
       {}},
      {"spouse alone",
       spouseOnlyPlan,
       household({member("A"), member("B"), member("C")}, "A"),
       true,
       {{"quick-spouse", "B"}},
       {},
       {"income salary-s owner=B start=- end=-"}},
      {"two plain orphans, cleared",
       planNaming("X", "Y"),
       household({member("A"), member("B")}, "A"),
       true,
       {},
       {"X", "Y"},
       {"income salary-1 owner=- start=- end=-", "income salary-2 owner=- start=- end=-",
        "expense travel owner=- start=- end=-", "investment Brokerage start=- end=-", "ages "}},
      {"two plain orphans, kept", planNaming("X", "Y"), household({member("A"), member("B")}, "A"), false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto recovery = recoverPlanUserReferences(c.plan, &c.household, {.clearUnresolved = c.clearUnresolved});
    EXPECT_EQ(pairs(recovery.userIdRenames), c.renames);
    EXPECT_EQ(recovery.clearedUserIds.values(), c.cleared);
    EXPECT_EQ(recovery.hasChanges(), !c.lines.empty());
    if (c.lines.empty()) {
      // Shared pointers compare by address, so an equal copy would fail.
      EXPECT_EQ(recovery.plan, c.plan);
    } else {
      EXPECT_EQ(userLines(*recovery.plan), c.lines);
    }
  }
}

// When each id is already a member, no copy may be made: the result must be the same object, not
// just an equal plan.
TEST(RecoverPlanUserReferencesTest, NothingToRecoverGivesTheSamePlan) {
  const auto plan = planNaming("A", "B");
  const auto members = household({member("A"), member("B")}, "A");
  const auto recovery = recoverPlanUserReferences(plan, &members);
  EXPECT_EQ(recovery.plan, plan);
  EXPECT_FALSE(recovery.hasChanges());
  // A plan naming nobody needs no household.
  const auto bare = share(emptyPlan());
  EXPECT_EQ(recoverPlanUserReferences(bare, nullptr).plan, bare);
}

// An empty household and a null one must give the same result: anchors lose their user, while
// owners, milestones, benefits and age columns keep A and B.
TEST(RecoverPlanUserReferencesTest, WithoutMembersOnlyAnchorsAreCleared) {
  const auto plan = planNaming("A", "B");
  const std::optional<UserAccountContext> noMembers = household({});
  const Lines expected{"income salary-1 owner=A start=- end=-",
                       "income salary-2 owner=B start=- end=-",
                       "expense travel owner=- start=- end=-",
                       "investment Brokerage start=- end=-",
                       "milestone A 2035 6 90",
                       "milestone B 2037 - -",
                       "benefit A 2037",
                       "benefit B 2039",
                       "ages A,B"};
  // The cast gives both list elements one pointer type, which the range loop needs to deduce its
  // list.
  for (const UserAccountContext* context : {&*noMembers, static_cast<const UserAccountContext*>(nullptr)}) {
    const auto recovery = recoverPlanUserReferences(plan, context);
    EXPECT_TRUE(recovery.anchorsOnly);
    // Both ids count as cleared though they still own incomes: A was anchored by salary-1 and
    // Brokerage, B by travel.
    EXPECT_EQ(recovery.clearedUserIds.values(), (Lines{"A", "B"}));
    EXPECT_TRUE(recovery.userIdRenames.empty());
    EXPECT_EQ(userLines(*recovery.plan), expected);
    // The rows stay on the dates last resolved from their anchors.
    EXPECT_EQ(recovery.plan->expenses[0]->endDate, plan->expenses[0]->endDate);
  }
  EXPECT_EQ(recoverPlanUserReferences(plan, &*noMembers, {.clearUnresolved = false}).plan, plan);
  const auto reconciled = reconcilePlansWithUserContext({plan}, &*noMembers);
  EXPECT_EQ(reconciled.plans[0], plan);
  EXPECT_TRUE(reconciled.changedPlanIds.empty());
}

// The rename turns the columns quick-primary, A into A, A, which must collapse to a single A. The
// column that already shows A doesn't stop quick-primary from taking that member.
TEST(RecoverPlanUserReferencesTest, ARepointedAgeColumnIsShownOnce) {
  auto plan = emptyPlan();
  plan.incomes = {income("salary", {.ownerId = "quick-primary"})};
  plan.projectionViewSettings =
      engine::ProjectionViewSettings{std::nullopt, std::vector<std::string>{"quick-primary", "A"}};
  const auto members = household({member("A")}, "A");
  const auto recovered = recoverPlanUserReferences(share(plan), &members).plan;
  EXPECT_EQ(recovered->projectionViewSettings->selectedUserAgeIds, (Lines{"A"}));
  EXPECT_EQ(recovered->projectionViewSettings->selectedFields, std::nullopt);
}

// Three plans cover three outcomes: plan-1 is re-pointed, plan-2 keeps its unmatched X and Y
// because nothing is cleared here, and plan-3 names nobody. Only the first may appear among the
// changed ids and in the rename map.
TEST(ReconcilePlansWithUserContextTest, RepointsWithoutClearingAndRecordsRenamesPerPlan) {
  const auto questionnaire = planNaming("quick-primary", "quick-spouse");
  auto orphans = emptyPlan("plan-2");
  orphans.incomes = {income("salary", {.ownerId = "X"}), income("bonus", {.ownerId = "Y"})};
  const auto orphansPlan = share(orphans);
  const auto settled = share(emptyPlan("plan-3"));
  const auto members = household({member("A"), member("B")}, "A");

  const auto result = reconcilePlansWithUserContext({questionnaire, orphansPlan, settled}, &members);
  ASSERT_EQ(result.plans.size(), 3u);
  EXPECT_EQ(userLines(*result.plans[0]), linesNaming("A", "B"));
  EXPECT_EQ(result.plans[1], orphansPlan);
  EXPECT_EQ(result.plans[2], settled);
  EXPECT_EQ(result.changedPlanIds.values(), (Lines{"plan-1"}));
  ASSERT_EQ(result.userIdRenamesByPlan.size(), 1u);
  EXPECT_EQ(pairs(result.userIdRenamesByPlan.at("plan-1")), (Pairs{{"quick-primary", "A"}, {"quick-spouse", "B"}}));
}

// Removing B must empty salary-2's owner and travel's anchor and take out B's milestone, benefit
// and age column, while the income and expense rows themselves stay.
TEST(MigratePlansForUserContextChangesTest, RemovingAMemberDropsEveryReference) {
  const auto both = planNaming("A", "B");
  auto other = emptyPlan("plan-2");
  other.incomes = {income("salary", {.ownerId = "A"})};
  other.projectionViewSettings = engine::ProjectionViewSettings{std::nullopt, std::vector<std::string>{"A"}};
  const auto onlyA = share(other);

  const auto result = migratePlansForUserContextChanges({both, onlyA}, ids({"B"}));
  EXPECT_EQ(userLines(*result.plans[0]),
            (Lines{"income salary-1 owner=A start=- end=A", "income salary-2 owner=- start=- end=-",
                   "expense travel owner=- start=- end=-", "investment Brokerage start=- end=A",
                   "milestone A 2035 6 90", "benefit A 2037", "ages A"}));
  EXPECT_EQ(result.plans[0]->expenses[0]->endDate, both->expenses[0]->endDate);
  // salary-1 names only A, so it stays the same object even inside a rebuilt plan.
  EXPECT_EQ(result.plans[0]->incomes[0], both->incomes[0]);
  EXPECT_EQ(result.plans[1], onlyA);
  EXPECT_EQ(result.changedPlanIds.values(), (Lines{"plan-1"}));
  EXPECT_TRUE(result.userIdRenamesByPlan.empty());
}

// The second plan names X and Y, but this migration takes no household to check them against:
// without removed ids it returns each plan as the same object.
TEST(MigratePlansForUserContextChangesTest, NoRemovedIdsGiveTheInputPlans) {
  const std::vector<FinancialPlanPtr> plans{planNaming("A", "B"), planNaming("X", "Y")};
  const auto result = migratePlansForUserContextChanges(plans, {});
  EXPECT_EQ(result.plans, plans);
  EXPECT_TRUE(result.changedPlanIds.empty());
}

// B appears in each plan but the third, yet of these only the benefit and the anchor make a plan
// count. The result keeps the order of the input.
TEST(PlansReferencingUserIdTest, AgeColumnsAloneDoNotCount) {
  auto viewOnly = emptyPlan("view-only");
  viewOnly.projectionViewSettings = engine::ProjectionViewSettings{std::nullopt, std::vector<std::string>{"B"}};
  auto benefitOnly = emptyPlan("benefit-only");
  benefitOnly.socialSecurityBenefits.users = {{.userId = "B", .startYear = 2040, .annualAmount = 1000}};
  auto anchorOnly = emptyPlan("anchor-only");
  anchorOnly.autoInvestments = {investment("Roth", "cash_cash", "roth", DateAnchor{"B", 0})};
  const std::vector<FinancialPlanPtr> plans{share(viewOnly), share(benefitOnly), planNaming("A", "C"),
                                            share(anchorOnly)};
  const auto found = plansReferencingUserId(plans, "B");
  EXPECT_EQ(found, (std::vector<FinancialPlanPtr>{plans[1], plans[3]}));
}

engine::SavingAccountPtr cashAccount(const std::string& id, std::vector<std::string> owners,
                                     engine::InvestmentAccountType type = engine::InvestmentAccountType::cash) {
  return std::make_shared<const engine::SavingAccount>(
      engine::SavingAccount::withType(type, id, "Account " + id, std::move(owners), 1000));
}

engine::InvestmentAccountPtr summaryAccount(const std::string& id, std::vector<std::string> owners) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .type = engine::InvestmentAccountType::rothIRA,
      .allocation = engine::EntityAllocation({{engine::EntityType::stock, 0.6}, {engine::EntityType::bond, 0.4}}),
      .id = id,
      .name = "Account " + id,
      .ownerIds = std::move(owners),
      .totalBalance = 50000,
      .costBasis = 0,
      .costBasisIsExplicit = true,
      .defaultFrequency = engine::Frequency::annual,
      .priorYearEndBalance = 48000,
      .reinvestDividends = false});
}

// The date is fixed rather than read from the clock, and the state becomes const once its accounts
// are in place, so a migration has to build a new one.
std::shared_ptr<const engine::CurrentFinancialState> stateWith(std::vector<engine::SavingAccountPtr> cash,
                                                               std::vector<engine::InvestmentAccountPtr> investments) {
  auto state = engine::CurrentFinancialState::empty(DateTime::utc(2025, 6, 1));
  state.cashAccounts = std::move(cash);
  state.investmentAccounts = std::move(investments);
  return std::make_shared<const engine::CurrentFinancialState>(std::move(state));
}

// The hsa account covers both rules at once: owners A, B, A without B leave A, A, which shrinks to
// one A. The checking account names only A and must stay the same object.
TEST(MigrateCurrentFinancialStateTest, RemovedAndRepeatedOwnersLeaveTheAccounts) {
  const auto untouched = cashAccount("checking", {"A"});
  const auto state =
      stateWith({untouched, cashAccount("hsa", {"A", "B", "A"}, engine::InvestmentAccountType::healthSavingsAccount)},
                {summaryAccount("roth", {"B", "A"})});

  const auto migrated = migrateCurrentFinancialStateForUserContextChanges(state, ids({"B"}));
  EXPECT_EQ(migrated->cashAccounts[0], untouched);
  EXPECT_EQ(migrated->cashAccounts[1]->ownerIds, (Lines{"A"}));
  EXPECT_EQ(migrated->cashAccounts[1]->type, engine::InvestmentAccountType::healthSavingsAccount);
  EXPECT_EQ(migrated->cashAccounts[1]->balance, 1000.0);
  EXPECT_EQ(migrated->investmentAccounts[0]->ownerIds, (Lines{"A"}));
  // Apart from its owners the rebuilt account writes the same document.
  auto expected = summaryAccount("roth", {"A"})->toJson();
  EXPECT_EQ(migrated->investmentAccounts[0]->toJson().dump(), expected.dump());
  EXPECT_EQ(migrated->currentDate, state->currentDate);

  // No removals still names each owner once; a state with nothing to change comes back itself.
  EXPECT_EQ(migrateCurrentFinancialStateForUserContextChanges(state, {})->cashAccounts[1]->ownerIds, (Lines{"A", "B"}));
  const auto clean = stateWith({untouched}, {summaryAccount("roth", {"A"})});
  EXPECT_EQ(migrateCurrentFinancialStateForUserContextChanges(clean, ids({"B"})), clean);
}

// Both account kinds count: A owns a cash account and C an investment account, while B owns none
// and drops out. Asking for C, B, A gives C, A, in the order asked and not that of the accounts.
TEST(ReferencedUserIdsForPlansTest, KeepsTheAskedIdsThatOwnAnAccountInTheirOrder) {
  const auto state = stateWith({cashAccount("checking", {"A"})}, {summaryAccount("roth", {"C"})});
  EXPECT_EQ(referencedUserIdsForPlans(*state, ids({"C", "B", "A"})).values(), (Lines{"C", "A"}));
}

}  // namespace
}  // namespace kestrova::app
