/*
 * Checks what a RetirementWithdrawalGate answers at given instants: whether an account or holding
 * is blocked, is a last resort, or owes the early distribution tax. Most tests describe accounts
 * as short rows, from which GateFixture fills the tables, the ownership and the entry accounts
 * before it makes the gate over them. Accounts are asked about by their place in the type table
 * and holdings by their handle, and the two are kept distinct. The gate sees later changes to the
 * ownership and the entries it was given, so some tests change these and ask the same gate again.
 */
#include "engine/runner/setup/retirement_withdrawal_gate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/plan/early_retirement_withdrawal_mode.h"
#include "engine/plan/plan_milestones.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/runner/setup/run_accounts.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {
namespace {

using T = InvestmentAccountType;

// One account row for a fixture. The id also names the account's holding, so "ira" comes with
// "ira_stock"; an owner need not be a member of the household, which is how the tests make
// strangers.
struct TestAccount {
  std::string id;
  T type;
  std::vector<std::string> owners;
};

// With the default month, January, a member reaches 59 and a half on July 1, so a birth year of
// 1972 gives 2031-07-01.
UserProfile member(std::string id, int64_t birthYear, int64_t birthMonth = 1) {
  return UserProfile{std::move(id), std::nullopt, birthYear, birthMonth};
}

// Accounts with one holding each ("<id>_stock"), their owners and the gate over them.
class GateFixture {
 public:
  // The holdings are asked of by their numbers in `numbering`.
  GateFixture(const std::vector<TestAccount>& accounts, EarlyRetirementWithdrawalMode mode,
              std::vector<UserProfile> users, const EntityHandles& numbering = EntityHandles()) {
    std::vector<InvestmentAccountPtr> investmentAccounts;
    for (const TestAccount& account : accounts) {
      // Accounts enter the type table in the order of the rows, and the tests count on that order
      // for places: "roth" listed before "ira" has place 0 and "ira" place 1.
      tables_.accountTypeById.insertOrAssign(account.id, account.type);
      tables_.accountIdByEntityId.insertOrAssign(account.id + "_stock", account.id);
      investmentAccounts.push_back(std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
          .type = account.type,
          .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
          .id = account.id,
          .name = account.id,
          .ownerIds = account.owners,
      }));
    }
    // The snapshot is there to hand the accounts to the owner numbering. The ownership and the
    // gate are both given that one numbering, so an owner's number means the same person to each.
    FinancialSnapshot snapshot{.date = DateTime::utc(2025, 1, 1)};
    snapshot.investmentAccounts = investmentAccounts;
    const OwnerNumbering owners(UserAccountContext{users}, snapshot);
    ownership_ = AccountOwnership(tables_, {}, investmentAccounts, owners);
    // Starting from the caller's numbering keeps the handles the caller already holds good for
    // this gate; the holdings are then added where they are not yet numbered.
    numbering_ = numbering;
    for (const TestAccount& account : accounts) numbering_.addId(account.id + "_stock");
    // The entry accounts are worked out from the numbering and the tables, so both must be filled
    // first. The result goes into the member that entries_ was made over while it was still empty,
    // which is how entries_ comes to know these accounts.
    setUpEntries_ = EntryAccounts(numbering_, tables_);
    // Made last, once all it is given has been filled. The pointer member is what allows the gate
    // to be constructed this late instead of with the other members.
    gate_ = std::make_unique<RetirementWithdrawalGate>(tables_, entries_, ownership_, mode, users, owners);
  }

  const RetirementWithdrawalGate& gate() const { return *gate_; }
  // The gate's answers for the holding `holdingId`, by its number.
  bool blocksHolding(const std::string& holdingId, const DateTime& at) const {
    return gate_->blocksEntity(numbering_.require(holdingId), at);
  }
  bool isLastResortHolding(const std::string& holdingId, const DateTime& at) const {
    return gate_->isLastResortEntity(numbering_.require(holdingId), at);
  }
  // Where `accountId` stands among the keys of the accounts table.
  size_t place(const std::string& accountId) const {
    return HoldingAccounts::placeIn(tables_.accountTypeById, accountId);
  }
  // Open to change, so that a test can apply a death or put other owners in place beneath a gate
  // that already exists.
  AccountOwnership& ownership() { return ownership_; }

 private:
  AccountTables tables_;
  EntryAccounts setUpEntries_;
  // Refers to the member above, so the order of these two declarations matters.
  RunEntryAccounts entries_{setUpEntries_};
  AccountOwnership ownership_;
  std::unique_ptr<RetirementWithdrawalGate> gate_;
  // The holdings, numbered once as a set-up numbers them.
  EntityHandles numbering_;
};

// The date is the first of the month, in UTC, 59 years and 6 months after the birth month; the
// profile is given no day of birth. October 1965 plus 59 years is October 2024, and six more
// months cross the year's end to April 2025.
TEST(RetirementWithdrawalGateTest, PenaltyFreeDateIsTheMonthOfAgeFiftyNineAndAHalf) {
  struct Row {
    int64_t birthYear;
    int64_t birthMonth;
    DateTime expected;
  };
  const Row rows[] = {
      {1965, 3, DateTime::utc(2024, 9, 1)},
      {1965, 10, DateTime::utc(2025, 4, 1)},
      {1960, 6, DateTime::utc(2019, 12, 1)},
      {1970, 7, DateTime::utc(2030, 1, 1)},
      // Month 13 of 1965 is January 1966.
      {1965, 13, DateTime::utc(2025, 7, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.birthYear) + "-" + std::to_string(row.birthMonth));
    EXPECT_EQ(RetirementWithdrawalGate::penaltyFreeDate(member("u", row.birthYear, row.birthMonth)), row.expected);
  }
  // A household document may give any 64-bit year or month; no date lies that far.
  EXPECT_THROW(RetirementWithdrawalGate::penaltyFreeDate(member("u", INT64_MAX, 1)), RangeError);
  // The year is an ordinary one here, so a check of the year alone would let this profile through;
  // the month has to be covered too.
  EXPECT_THROW(RetirementWithdrawalGate::penaltyFreeDate(member("u", 1970, INT64_MAX)), RangeError);
}

// The one owner, born in January 1975, is 50 at the instant asked about and reaches 59 and a half
// in July 2034. Age therefore closes each retirement account alike, and only the type and the mode
// tell the answers apart.
TEST(RetirementWithdrawalGateTest, EachModeBlocksDefersAndChargesByAccountType) {
  struct Row {
    T type;
    // What the type alone calls for, before the mode has its say: the first flag counts in the
    // blocked and preTaxWithPenalty modes, the other two in preTaxWithPenalty only.
    bool retirement;
    bool preTaxLastResort;
    bool chargesEarlyTax;
  };
  // The traditional 457(b) is the row that keeps the last two flags apart: it is a last resort
  // like the other pre-tax accounts but owes no early distribution tax. The Roth accounts are
  // blocked without being a last resort.
  const Row rows[] = {
      {T::cash, false, false, false},
      {T::rothIRA, true, false, false},
      {T::traditionalIRA, true, true, true},
      {T::traditional401k, true, true, true},
      {T::roth401k, true, false, false},
      {T::traditional403b, true, true, true},
      {T::roth403b, true, false, false},
      {T::traditional457b, true, true, false},
      {T::roth457b, true, false, false},
      {T::taxableInvestment, false, false, false},
      {T::healthSavingsAccount, false, false, false},
      {T::educationSavings529, false, false, false},
  };
  std::vector<TestAccount> accounts;
  for (const Row& row : rows) accounts.push_back({std::string(jsonName(row.type)), row.type, {"fifty"}});
  const DateTime at = DateTime::utc(2025, 6, 1);
  // The holdings numbered in the reverse of the accounts' order, so that a handle is not a place.
  EntityHandles numbering;
  // Has a number but no account, and takes the first number, which shifts the handles of the
  // holdings after it.
  numbering.addId("held_nowhere");
  // The 529 account stands at place 11 but its holding is numbered right after "held_nowhere",
  // while cash stands at place 0 and its holding comes last. A gate that took a handle for a place
  // would fail on these rows.
  for (auto row = std::rbegin(rows); row != std::rend(rows); ++row)
    numbering.addId(std::string(jsonName(row->type)) + "_stock");

  for (const auto mode : {EarlyRetirementWithdrawalMode::blocked, EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                          EarlyRetirementWithdrawalMode::penaltyFree}) {
    const GateFixture fixture(accounts, mode, {member("fifty", 1975)}, numbering);
    const RetirementWithdrawalGate& gate = fixture.gate();
    // In the penaltyFree mode neither flag below is set, so each answer in the loop is expected to
    // be false.
    const bool gateOn = mode != EarlyRetirementWithdrawalMode::penaltyFree;
    const bool lastResortMode = mode == EarlyRetirementWithdrawalMode::preTaxWithPenalty;
    EXPECT_EQ(gate.hasLastResortAccounts(), lastResortMode) << textForm(mode);
    // The row's index serves as the account's place because the fixture enters the accounts in
    // this same order.
    for (size_t place = 0; place < std::size(rows); ++place) {
      const Row& row = rows[place];
      SCOPED_TRACE(textForm(mode) + " " + textForm(row.type));
      const std::string id(jsonName(row.type));
      const EntityHandle holding = numbering.require(id + "_stock");
      // By number: the account by its place in the table, the holding by its handle.
      EXPECT_EQ(gate.blocksAccountAt(place, at), gateOn && row.retirement);
      EXPECT_EQ(gate.blocksEntity(holding, at), gateOn && row.retirement);
      EXPECT_EQ(gate.isLastResortAccountAt(place, at), lastResortMode && row.preTaxLastResort);
      EXPECT_EQ(gate.isLastResortEntity(holding, at), lastResortMode && row.preTaxLastResort);
      EXPECT_EQ(gate.chargesEarlyDistributionTaxAt(place, at), lastResortMode && row.chargesEarlyTax);
    }
    // An account outside the table and a holding in no account are valid questions, answered as
    // open in each mode.
    EXPECT_FALSE(gate.blocksAccountAt(HoldingAccounts::notInTable, at));
    EXPECT_FALSE(gate.blocksEntity(numbering.require("held_nowhere"), at));
  }
}

TEST(RetirementWithdrawalGateTest, OpensAtThePenaltyFreeInstant) {
  const GateFixture fixture({{"ira", T::traditionalIRA, {"u"}}}, EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                            {member("u", 1970, 7)});
  // July 1970 plus 59 years and 6 months. The opening instant itself already counts as open, so
  // the three answers flip together between one microsecond before it and the instant.
  const DateTime opening = DateTime::utc(2030, 1, 1);
  const DateTime justBefore = opening.subtract(std::chrono::microseconds(1));
  EXPECT_TRUE(fixture.gate().blocksAccountAt(fixture.place("ira"), justBefore));
  EXPECT_TRUE(fixture.gate().isLastResortAccountAt(fixture.place("ira"), justBefore));
  EXPECT_TRUE(fixture.gate().chargesEarlyDistributionTaxAt(fixture.place("ira"), justBefore));
  EXPECT_FALSE(fixture.gate().blocksAccountAt(fixture.place("ira"), opening));
  // An open account is no longer a last resort and owes no penalty.
  EXPECT_FALSE(fixture.gate().isLastResortAccountAt(fixture.place("ira"), opening));
  EXPECT_FALSE(fixture.gate().chargesEarlyDistributionTaxAt(fixture.place("ira"), opening));
}

// "a" may draw from 2030-01-01 and "b" from 2031-07-01; an account without household owners
// never opens, so it bounds no span.
TEST(RetirementWithdrawalGateTest, AnswersHoldBetweenTheOpeningsAroundAnInstant) {
  // From the birth months given below: July 1970 leads to January 2030, and January 1972 to July
  // 2031.
  const DateTime aOpens = DateTime::utc(2030, 1, 1);
  const DateTime bOpens = DateTime::utc(2031, 7, 1);
  GateFixture fixture({{"a_ira", T::traditionalIRA, {"a"}},
                       {"b_roth", T::rothIRA, {"b"}},
                       {"stranger", T::traditionalIRA, {"not-a-member"}}},
                      EarlyRetirementWithdrawalMode::blocked, {member("a", 1970, 7), member("b", 1972, 1)});
  const RetirementWithdrawalGate& gate = fixture.gate();
  // A span runs from the latest opening at or before the instant up to the next one after it, with
  // nothing on a side that has no opening. At 2031-06-30 23:00, an hour before "b" opens, it is
  // still 2030-01-01 to 2031-07-01.
  const struct {
    const char* name;
    DateTime instant;
    std::optional<DateTime> from;
    std::optional<DateTime> until;
  } cases[] = {
      {"before both", DateTime::utc(2029, 6, 1), std::nullopt, aOpens},
      {"as the first opens", aOpens, aOpens, bOpens},
      {"between", DateTime::utc(2031, 6, 30, 23), aOpens, bOpens},
      {"after both", DateTime::utc(2035, 1, 1), bOpens, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RetirementWithdrawalGate::AnswerSpan span = gate.answersAround(c.instant);
    EXPECT_EQ(span.from, c.from);
    EXPECT_EQ(span.until, c.until);
    // A span holds only under the ownership revision it is checked against, so whoever keeps one
    // must pass the current revision along with the instant.
    EXPECT_TRUE(span.holdsAt(c.instant, gate.ownershipRevision()));
    // The end is exclusive: at that instant the next account opens and the answers change. The
    // last case has no end to try.
    if (c.until) {
      EXPECT_FALSE(span.holdsAt(*c.until, gate.ownershipRevision()));
    }
  }
  // New owners may open the accounts on other days.
  const RetirementWithdrawalGate::AnswerSpan span = gate.answersAround(aOpens);
  // Even an empty ownership counts as a change of revision. The instant still lies inside the
  // span, so the revision alone makes the span lapse.
  fixture.ownership() = AccountOwnership();
  EXPECT_FALSE(span.holdsAt(aOpens, gate.ownershipRevision()));
}

// The account that opens last keeps blocking after the others open, up to its own instant.
TEST(RetirementWithdrawalGateTest, EachAccountBlocksUntilItsOwnOpeningAsOthersOpen) {
  const DateTime aOpens = DateTime::utc(2030, 1, 1);
  const DateTime bOpens = DateTime::utc(2031, 7, 1);
  const DateTime justBeforeB = bOpens.subtract(std::chrono::microseconds(1));
  const GateFixture fixture({{"a_ira", T::traditionalIRA, {"a"}},
                             {"b_roth", T::rothIRA, {"b"}},
                             {"stranger", T::traditionalIRA, {"not-a-member"}}},
                            EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                            {member("a", 1970, 7), member("b", 1972, 1)});
  const RetirementWithdrawalGate& gate = fixture.gate();
  // For each instant, whether each of the two accounts is still closed. The case just before the
  // last opening catches a gate that treats everything as open once the first account has opened.
  const struct {
    const char* name;
    DateTime instant;
    bool aBlocked;
    bool bBlocked;
  } cases[] = {
      {"before both", DateTime::utc(2029, 6, 1), true, true},   {"as the first opens", aOpens, false, true},
      {"just before the last opens", justBeforeB, false, true}, {"as the last opens", bOpens, false, false},
      {"after both", DateTime::utc(2035, 1, 1), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gate.blocksAccountAt(fixture.place("a_ira"), c.instant), c.aBlocked);
    EXPECT_EQ(fixture.blocksHolding("a_ira_stock", c.instant), c.aBlocked);
    // "a_ira" is pre-tax and of a type that owes the tax, so in this mode being a last resort and
    // owing the tax begin and end with being blocked.
    EXPECT_EQ(fixture.isLastResortHolding("a_ira_stock", c.instant), c.aBlocked);
    EXPECT_EQ(gate.chargesEarlyDistributionTaxAt(fixture.place("a_ira"), c.instant), c.aBlocked);
    EXPECT_EQ(gate.blocksAccountAt(fixture.place("b_roth"), c.instant), c.bBlocked);
    EXPECT_EQ(fixture.blocksHolding("b_roth_stock", c.instant), c.bBlocked);
    // A Roth account is no last resort even while it is blocked, and the stranger's account is
    // open at each instant, having no owner whose age is known.
    EXPECT_FALSE(gate.isLastResortAccountAt(fixture.place("b_roth"), c.instant));
    EXPECT_FALSE(gate.blocksAccountAt(fixture.place("stranger"), c.instant));
  }
}

TEST(RetirementWithdrawalGateTest, AccountsWithoutKnownYoungOwnersAreOpen) {
  // Only "young" has known owners alone, all below the age. In "mixed" a single owner from outside
  // the household is enough to open the account, although the other owner, born in 1990, is far
  // from 59 and a half.
  const std::vector<TestAccount> accounts = {
      {"ownerless", T::traditionalIRA, {}},
      {"stranger", T::traditionalIRA, {"not-a-member"}},
      {"mixed", T::rothIRA, {"young", "not-a-member"}},
      {"young", T::rothIRA, {"young"}},
  };
  const DateTime at = DateTime::utc(2025, 6, 1);
  // A holding the tables enter in no account.
  EntityHandles numbering;
  const EntityHandle unknown = numbering.addId("unknown_holding");
  const GateFixture household(accounts, EarlyRetirementWithdrawalMode::blocked, {member("young", 1990)}, numbering);
  EXPECT_FALSE(household.gate().blocksAccountAt(household.place("ownerless"), at));
  EXPECT_FALSE(household.gate().blocksAccountAt(household.place("stranger"), at));
  EXPECT_FALSE(household.gate().blocksAccountAt(household.place("mixed"), at));
  EXPECT_TRUE(household.gate().blocksAccountAt(household.place("young"), at));
  EXPECT_FALSE(household.gate().blocksEntity(unknown, at));

  // Without household members "young" is an unknown owner as well, so the account that was blocked
  // above is open here.
  const GateFixture noHousehold(accounts, EarlyRetirementWithdrawalMode::blocked, {});
  EXPECT_FALSE(noHousehold.gate().blocksAccountAt(noHousehold.place("young"), at));
}

TEST(RetirementWithdrawalGateTest, JointAccountFollowsTheSurvivorAfterADeath) {
  // "old" (62 in 2025) lives through 2025; "young" is 50.
  const UserAccountContext household{{member("old", 1963), member("young", 1975)}, "old"};
  PlanMilestones milestones;
  // Born in 1963 with a longevity age of 62, "old" has 2025 as the last year of life, so the death
  // takes effect with the transition into 2026.
  milestones.users.push_back(PlanUserMilestone{.userId = "old", .longevityAge = 62});
  const HouseholdLifecycle lifecycle(household, milestones);

  GateFixture fixture({{"joint", T::traditionalIRA, {"old", "young"}}}, EarlyRetirementWithdrawalMode::blocked,
                      household.users);
  // "old" reached 59 and a half in July 2022, and one owner past that date opens a joint account.
  EXPECT_FALSE(fixture.gate().blocksAccountAt(fixture.place("joint"), DateTime::utc(2025, 6, 1)));

  // Asserted because the next answer means nothing unless the owners really changed. "young" then
  // holds the account alone and reaches the age only in July 2034.
  ASSERT_TRUE(fixture.ownership().applyHouseholdTransition(lifecycle, 2026));
  EXPECT_TRUE(fixture.gate().blocksAccountAt(fixture.place("joint"), DateTime::utc(2026, 6, 1)));
}

TEST(RetirementWithdrawalGateTest, JointAccountOpensWithTheEarlierOwnerUntilThatOwnerDies) {
  // "a" reaches 59 and a half on 2030-01-01 and lives through 2030; "b" reaches it on 2031-07-01.
  const UserAccountContext household{{member("a", 1970, 7), member("b", 1972, 1)}, "a"};
  PlanMilestones milestones;
  // 1970 plus 60 makes 2030 the last year "a" lives, after the account has opened on January 1 of
  // that year, so it is first open and then closed again.
  milestones.users.push_back(PlanUserMilestone{.userId = "a", .longevityAge = 60});
  const HouseholdLifecycle lifecycle(household, milestones);
  const DateTime aOpens = DateTime::utc(2030, 1, 1);
  const DateTime bOpens = DateTime::utc(2031, 7, 1);
  const auto justBefore = [](const DateTime& instant) { return instant.subtract(std::chrono::microseconds(1)); };

  // Both orders of owners must give the same answers: the earlier date counts, not the date of the
  // owner listed first. Each order gets its own fixture, since the transition below changes the
  // owners for good.
  for (const std::vector<std::string>& owners : {std::vector<std::string>{"a", "b"}, {"b", "a"}}) {
    SCOPED_TRACE(owners.front() + " first");
    GateFixture fixture({{"joint", T::traditionalIRA, owners}}, EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                        household.users);
    const RetirementWithdrawalGate& gate = fixture.gate();
    // Asked late, then early, then late again: each answer depends on its own instant only.
    EXPECT_FALSE(gate.blocksAccountAt(fixture.place("joint"), aOpens));
    EXPECT_TRUE(gate.blocksAccountAt(fixture.place("joint"), justBefore(aOpens)));
    EXPECT_TRUE(fixture.isLastResortHolding("joint_stock", justBefore(aOpens)));
    EXPECT_TRUE(gate.chargesEarlyDistributionTaxAt(fixture.place("joint"), justBefore(aOpens)));
    // March 2031 lies between the two owners' dates. With "a" alive the account is open then; the
    // same instant is asked about again after the death and must give the opposite answer.
    EXPECT_FALSE(fixture.blocksHolding("joint_stock", DateTime::utc(2031, 3, 1)));
    EXPECT_FALSE(gate.isLastResortAccountAt(fixture.place("joint"), DateTime::utc(2031, 3, 1)));

    // "a" dies at the end of 2030: the account is "b"'s alone and closes again until b's date.
    ASSERT_TRUE(fixture.ownership().applyHouseholdTransition(lifecycle, 2031));
    EXPECT_TRUE(fixture.blocksHolding("joint_stock", DateTime::utc(2031, 3, 1)));
    EXPECT_TRUE(gate.isLastResortAccountAt(fixture.place("joint"), justBefore(bOpens)));
    EXPECT_TRUE(gate.chargesEarlyDistributionTaxAt(fixture.place("joint"), justBefore(bOpens)));
    EXPECT_FALSE(gate.blocksAccountAt(fixture.place("joint"), bOpens));
    EXPECT_FALSE(gate.chargesEarlyDistributionTaxAt(fixture.place("joint"), bOpens));
  }
}

// A rule's id names an account by its place, else an entity by its handle; an id the set-up never
// met, left unnumbered, names neither.
TEST(RetirementWithdrawalGateTest, RuleIdIsGatedAsTheAccountOrTheHoldingItNames) {
  // Only holdings are numbered. The accounts "roth" and "ira" are known to the gate by their
  // places, 0 and 1.
  EntityHandles numbering;
  numbering.addId("roth_stock");
  numbering.addId("ira_stock");
  const GateFixture fixture({{"roth", T::rothIRA, {"u"}}, {"ira", T::traditionalIRA, {"u"}}},
                            EarlyRetirementWithdrawalMode::preTaxWithPenalty, {member("u", 1980)}, numbering);
  const RetirementWithdrawalGate& gate = fixture.gate();
  // The cases keep pointers to these strings, so they are named variables that live as long as the
  // cases do.
  const std::string roth = "roth";
  const std::string ira = "ira";
  const std::string iraStock = "ira_stock";
  const std::string nothing = "nothing";
  // The gate goes by the numbers, not by the text: "ira_stock" is blocked when its handle is given
  // and open when the same id comes without one.
  const struct {
    const char* name;
    NumberedWithdrawalId id;
    bool blocked;
    bool lastResort;
  } cases[] = {
      {"a Roth account", {.id = &roth, .accountPlace = 0}, true, false},
      {"a pre-tax account", {.id = &ira, .accountPlace = 1}, true, true},
      {"a numbered holding", {.id = &iraStock, .entity = numbering.setUpHandleOf(iraStock)}, true, true},
      {"a holding the set-up never met", {.id = &iraStock}, false, false},
      {"an id of nothing", {.id = &nothing}, false, false},
  };
  const DateTime at = DateTime::utc(2030, 1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gate.blocksRuleId(c.id, at), c.blocked);
    EXPECT_EQ(gate.isLastResortRuleId(c.id, at), c.lastResort);
    // Open at 59 and a half: 2039-07-01.
    EXPECT_FALSE(gate.blocksRuleId(c.id, DateTime::utc(2039, 7, 1)));
  }
}

// A holding the run makes is asked of by handle before and after it is entered in an account.
TEST(RetirementWithdrawalGateTest, HoldingEnteredDuringARunIsGatedByItsNewAccount) {
  // These tables have account types but no holdings, so whatever the gate learns about
  // "payout_cash" comes from the run.
  AccountTables setUp;
  setUp.accountTypeById.insertOrAssign("ira", T::traditionalIRA);
  setUp.accountTypeById.insertOrAssign("brokerage", T::taxableInvestment);
  const auto account = [](const std::string& id, T type) {
    return std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
        .type = type,
        .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
        .id = id,
        .name = id,
        .ownerIds = {"u"},
    });
  };
  const DividendReinvestment reinvestment;
  const std::vector<UserProfile> users{member("u", 1980)};
  const OwnerNumbering owners(UserAccountContext{users});
  EntityHandles numbering;
  // Numbered before the entry accounts are made, yet in no account, so the first question below
  // finds it open.
  const EntityHandle payout = numbering.addId("payout_cash");
  const EntryAccounts entries(numbering, setUp);
  RunAccounts run(
      setUp, entries,
      AccountOwnership(setUp, {}, {account("ira", T::traditionalIRA), account("brokerage", T::taxableInvestment)},
                       owners),
      reinvestment);
  // The gate is given the run's own tables, entries and ownership, not the set-up's; otherwise the
  // holdings entered below would not reach it.
  const RetirementWithdrawalGate gate(run.tables(), run.entryAccounts(), run.ownership(),
                                      EarlyRetirementWithdrawalMode::blocked, users, owners);
  const DateTime at = DateTime::utc(2030, 1, 1);

  EXPECT_FALSE(gate.blocksEntity(payout, at));
  // Each entry moves the holding and the answer follows at once: blocked in the IRA, open in the
  // taxable account, blocked again on its return. A gate that remembered an earlier answer for the
  // handle would fail here.
  run.registerRuntimeHolding(payout, "payout_cash", "ira");
  EXPECT_TRUE(gate.blocksEntity(payout, at));
  run.registerRuntimeHolding(payout, "payout_cash", "brokerage");
  EXPECT_FALSE(gate.blocksEntity(payout, at));
  run.registerRuntimeHolding(payout, "payout_cash", "ira");
  EXPECT_TRUE(gate.blocksEntity(payout, at));
}

}  // namespace
}  // namespace kestrova::engine
