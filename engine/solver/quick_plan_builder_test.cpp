/*
 * Runs the quick plan builder on small questionnaires and checks what comes out: accounts, plan,
 * resolved values with their sources, warnings, or the text of the error thrown. Two baseline
 * questionnaires, for a single person and a couple, share an as-of date of 15 March 2026, and
 * tests change just the fields they need. Helpers find accounts and contributions by id and throw
 * when one is missing. Many expectations are exact ids, messages or key orders, so a renamed id or
 * a reordered insertion in the builder shows up here. The closing tests read resolved inputs back
 * from JSON.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/solver/quick_plan_build_result.h"
#include "engine/solver/quick_plan_inputs.h"
#include "engine/state/asset.h"
#include "engine/state/casting.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

// March lies in the first half of the year, so a made-up member aged 40 is born in September 1985.
// A date after June would shift the birth and retirement dates expected below.
const DateTime asOf = DateTime::utc(2026, 3, 15);
// Must stay 1 January of the year of asOf, because that is how build() derives the start.
const DateTime planStart = DateTime::utc(2026, 1, 1);

// Leaves the optional ages, split, allocation and rates unset, so the defaults apply. The fixed
// plan id matters: without one the builder takes an id from the clock.
QuickPlanInputs onePerson() {
  QuickPlanInputs inputs;
  inputs.primary = {.currentAge = 40, .annualIncome = 100000, .annualSavings = 12000};
  inputs.totalSavings = 100000;
  inputs.annualSpending = 60000;
  inputs.stateCode = "NY";
  inputs.localityCode = "NONE";
  inputs.planId = "quick-test";
  inputs.planName = "Quick test";
  return inputs;
}

// The spouse's 6,000 a year is 500 a month, half of the primary's 1,000, which lets a test tell
// their contributions apart by amount.
QuickPlanInputs twoPersons() {
  QuickPlanInputs inputs = onePerson();
  inputs.spouse = QuickPlanPersonInputs{.currentAge = 38, .annualIncome = 50000, .annualSavings = 6000};
  return inputs;
}

CurrentFinancialState noAccounts() {
  return CurrentFinancialState::empty(asOf);
}

CurrentFinancialState withAccounts(std::vector<SavingAccountPtr> cash, std::vector<InvestmentAccountPtr> investments) {
  return {asOf, std::move(cash), std::move(investments), {}, {}};
}

// Owners are passed on as given, including their order and any repeats, because matching by owner
// is what several tests probe.
InvestmentAccountPtr savedAccount(std::string id, InvestmentAccountType type, std::vector<std::string> owners) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = QuickPlanAllocation{}.toEntityAllocation(),
      .id = std::move(id),
      .name = "Saved",
      .ownerIds = std::move(owners),
      .totalBalance = 1000,
  });
}

// Leaves the primary user id unset. The first user listed then acts as the primary, which the
// retirement test relies on; a test with another order sets the id itself.
UserAccountContext savedHousehold(std::vector<UserProfile> users) {
  UserAccountContext context;
  context.users = std::move(users);
  context.stateCode = "NY";
  return context;
}

// The reference points into the result, so the caller must keep the result in a variable for as
// long as it uses the account.
const InvestmentSummaryAccount& accountOf(const QuickPlanBuildResult& result, std::string_view id) {
  for (const auto& account : result.currentFinancialState.investmentAccounts) {
    if (account->id == id) return cast<InvestmentSummaryAccount>(*account);
  }
  throw std::runtime_error("no account " + std::string(id));
}

std::vector<std::string> investmentAccountIds(const QuickPlanBuildResult& result) {
  std::vector<std::string> ids;
  for (const auto& account : result.currentFinancialState.investmentAccounts) ids.push_back(account->id);
  return ids;
}

const FixedAmountAutoInvestment& contributionOf(const QuickPlanBuildResult& result, std::string_view id) {
  for (const auto& investment : result.plan->autoInvestments) {
    // The cast to a reference throws std::bad_cast for another kind of investment, so a wrong type
    // fails the test instead of giving a null pointer.
    if (investment->id == id) return dynamic_cast<const FixedAmountAutoInvestment&>(*investment);
  }
  throw std::runtime_error("no contribution " + std::string(id));
}

std::vector<std::string> contributionIds(const QuickPlanBuildResult& result) {
  std::vector<std::string> ids;
  for (const auto& investment : result.plan->autoInvestments) ids.push_back(investment->id);
  return ids;
}

// A build that succeeds gives an empty text, which then differs from the expected message and
// fails the test. Exceptions other than ArgumentError pass through.
std::string buildError(const QuickPlanInputs& inputs, const CurrentFinancialState& state,
                       const std::optional<UserAccountContext>& context) {
  try {
    inputs.build(state, context);
    return "";
  } catch (const ArgumentError& error) {
    return error.what();
  }
}

void expectDefaultAllocation(const InvestmentSummaryAccount& account) {
  // This compares with the default object itself, so both sides would move together if the default
  // changed. The literal shares below pin the actual numbers.
  EXPECT_EQ(account.allocation, QuickPlanAllocation{}.toEntityAllocation()) << account.id;
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(EntityType::stock), 0.6);
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(EntityType::bond), 0.3);
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(EntityType::cash), 0.1);
}

// Of 100,000, 5% is cash. The remaining 95,000 follows the default split: a tenth, 9,500, to the
// 401(k), nothing to the Roth account and 85,500 to the taxable one.
TEST(QuickPlanBuilderTest, MadeUpAccountsDivideTheTotalSavings) {
  const auto result = onePerson().build(noAccounts(), std::nullopt);
  const auto& state = result.currentFinancialState;

  ASSERT_EQ(state.cashAccounts.size(), 1U);
  EXPECT_EQ(state.cashAccounts[0]->id, "quick-cash");
  EXPECT_EQ(state.cashAccounts[0]->name, "Household cash");
  EXPECT_DOUBLE_EQ(state.cashAccounts[0]->balance, 5000);
  EXPECT_EQ(state.cashAccounts[0]->ownerIds, std::vector<std::string>{"quick-primary"});
  EXPECT_EQ(investmentAccountIds(result),
            (std::vector<std::string>{"quick-401k-primary", "quick-roth-primary", "quick-taxable"}));

  const auto& traditional = accountOf(result, "quick-401k-primary");
  EXPECT_EQ(traditional.name, "Primary Traditional 401(k)");
  EXPECT_EQ(traditional.type, InvestmentAccountType::traditional401k);
  EXPECT_EQ(traditional.ownerIds, std::vector<std::string>{"quick-primary"});
  EXPECT_DOUBLE_EQ(traditional.totalBalance(), 9500);
  // The 401(k) opens with a prior year-end balance equal to its current one, while the Roth
  // account below has none.
  EXPECT_EQ(traditional.priorYearEndBalance, 9500.0);
  // Only the taxable account carries a cost basis; here it must be absent, not zero.
  EXPECT_EQ(traditional.costBasis(), std::nullopt);
  EXPECT_FALSE(traditional.costBasisIsExplicit);
  EXPECT_TRUE(traditional.reinvestDividends);

  const auto& roth = accountOf(result, "quick-roth-primary");
  EXPECT_EQ(roth.name, "Primary Roth IRA");
  EXPECT_EQ(roth.type, InvestmentAccountType::rothIRA);
  EXPECT_EQ(roth.totalBalance(), 0);
  EXPECT_EQ(roth.priorYearEndBalance, std::nullopt);

  const auto& taxable = accountOf(result, "quick-taxable");
  EXPECT_EQ(taxable.name, "Taxable investments");
  EXPECT_EQ(taxable.type, InvestmentAccountType::taxableInvestment);
  EXPECT_DOUBLE_EQ(taxable.totalBalance(), 85500);
  // 30% of 85,500, the default cost basis share.
  EXPECT_DOUBLE_EQ(*taxable.costBasis(), 25650);
  EXPECT_TRUE(taxable.costBasisIsExplicit);
  for (const auto* account : {&traditional, &roth, &taxable}) expectDefaultAllocation(*account);

  EXPECT_EQ(result.currentFinancialState.currentDate, asOf);
  // The builder sums the accounts again: 5,000 + 9,500 + 0 + 85,500 gives back the typed total.
  EXPECT_EQ(result.resolvedInputs.values["totalSavings"], 100000.0);
  EXPECT_EQ(*result.resolvedInputs.sources.find("totalSavings"), QuickPlanValueSource::provided);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(result.userContext.filingStatus(), TaxFilingStatus::single);
  EXPECT_EQ(result.resolvedInputs.values["filingStatus"], "single");
}

TEST(QuickPlanBuilderTest, ACoupleSharesTheRetirementSavingsEqually) {
  const auto result = twoPersons().build(noAccounts(), std::nullopt);

  // For made-up accounts the order is both 401(k)s, both Roth accounts, then the single taxable
  // account that the couple shares.
  EXPECT_EQ(investmentAccountIds(result),
            (std::vector<std::string>{"quick-401k-primary", "quick-401k-spouse", "quick-roth-primary",
                                      "quick-roth-spouse", "quick-taxable"}));
  // The couple has the same 9,500 of pre-tax money as one person would, halved by the 0.5 share.
  // Cash and taxable money is not divided; those accounts list both owners.
  EXPECT_DOUBLE_EQ(accountOf(result, "quick-401k-primary").totalBalance(), 4750);
  EXPECT_DOUBLE_EQ(accountOf(result, "quick-401k-spouse").totalBalance(), 4750);
  EXPECT_EQ(accountOf(result, "quick-401k-spouse").name, "Spouse Traditional 401(k)");
  EXPECT_EQ(accountOf(result, "quick-401k-spouse").ownerIds, std::vector<std::string>{"quick-spouse"});
  EXPECT_EQ(accountOf(result, "quick-roth-spouse").name, "Spouse Roth IRA");
  EXPECT_EQ(accountOf(result, "quick-roth-primary").totalBalance(), 0);
  EXPECT_EQ(accountOf(result, "quick-roth-spouse").totalBalance(), 0);
  EXPECT_EQ(accountOf(result, "quick-taxable").ownerIds, (std::vector<std::string>{"quick-primary", "quick-spouse"}));
  EXPECT_EQ(result.currentFinancialState.cashAccounts[0]->ownerIds,
            (std::vector<std::string>{"quick-primary", "quick-spouse"}));

  EXPECT_EQ(result.userContext.primaryUserId, "quick-primary");
  // The filing status follows from the household having two members; the questionnaire does not
  // state it.
  EXPECT_EQ(result.resolvedInputs.values["filingStatus"], "married_filing_jointly");
  EXPECT_EQ(result.resolvedInputs.values["primaryRetirementSavingsFraction"], 0.5);
}

TEST(QuickPlanBuilderTest, ContributionsFollowTheSplitAndLeaveOutEmptyOnes) {
  QuickPlanInputs inputs = twoPersons();
  // The shares are pre-tax, Roth and taxable in that order. With nothing taxable, each person gets
  // two contributions instead of three.
  inputs.taxSplit = SavingsTaxSplit{0.5, 0.5, 0.0};
  inputs.primary.annualSavings = 12000;
  auto result = inputs.build(noAccounts(), std::nullopt);
  EXPECT_EQ(contributionIds(result),
            (std::vector<std::string>{"quick-contribution-primary-pretax", "quick-contribution-primary-roth",
                                      "quick-contribution-spouse-pretax", "quick-contribution-spouse-roth"}));
  const auto& spouseRoth = contributionOf(result, "quick-contribution-spouse-roth");
  // Lowering the name before adding "Spouse" also takes the capital from "Roth".
  EXPECT_EQ(spouseRoth.name, "Spouse roth savings");
  // 6,000 a year is 500 a month, and half of that goes to Roth.
  EXPECT_DOUBLE_EQ(spouseRoth.amount, 250);
  EXPECT_EQ(spouseRoth.targetInvestmentAccountId, "quick-roth-spouse");
  EXPECT_EQ(contributionOf(result, "quick-contribution-spouse-pretax").name, "Spouse pre-tax savings");
  EXPECT_EQ(contributionOf(result, "quick-contribution-spouse-pretax").targetInvestmentAccountId, "quick-401k-spouse");
  // Incomes follow the order of the household, so index 1 is the spouse.
  EXPECT_EQ(result.plan->incomes[1]->id, "quick-salary-spouse");
  EXPECT_EQ(result.plan->incomes[1]->name, "Spouse salary");

  // The default split: a tenth pre-tax, nothing to Roth, the rest taxable.
  result = onePerson().build(noAccounts(), std::nullopt);
  EXPECT_EQ(contributionIds(result),
            (std::vector<std::string>{"quick-contribution-primary-pretax", "quick-contribution-primary-taxable"}));
  const auto& pretax = contributionOf(result, "quick-contribution-primary-pretax");
  EXPECT_EQ(pretax.name, "Pre-tax savings");
  // 12,000 a year is 1,000 a month: 100 at a tenth here and 900 for the taxable share below. The
  // Roth share of 0 produces no entry at all.
  EXPECT_DOUBLE_EQ(pretax.amount, 100);
  EXPECT_EQ(pretax.targetInvestmentAccountId, "quick-401k-primary");
  const auto& taxable = contributionOf(result, "quick-contribution-primary-taxable");
  EXPECT_EQ(taxable.name, "Taxable savings");
  EXPECT_DOUBLE_EQ(taxable.amount, 900);
  EXPECT_EQ(taxable.targetInvestmentAccountId, "quick-taxable");
  for (const auto* contribution : {&pretax, &taxable}) {
    // This is the id of the cash entity inside the account "quick-cash", not of the account
    // itself.
    EXPECT_EQ(contribution->sourceCashEntityId, "quick-cash_cash");
    EXPECT_EQ(contribution->frequency, Frequency::monthly);
    EXPECT_TRUE(contribution->inflationAdjusted);
    EXPECT_EQ(contribution->inflationBaseDate, planStart);
    EXPECT_EQ(contribution->startDate, planStart);
    // Made up six months before the as-of month: born September 1985, retiring at 65.
    EXPECT_EQ(contribution->endDate, DateTime::utc(2050, 9, 1));
    // The anchor names the same member whose birth date gave the end date above.
    EXPECT_EQ(contribution->endAnchor, (RetirementAnchor{"quick-primary", 0}));
  }
}

TEST(QuickPlanBuilderTest, SavedCashAccountReplacesTheTotalSavings) {
  // One saved cash account is enough to make the builder set aside the typed total of 100,000.
  const auto checking = std::make_shared<const SavingAccount>("checking", "Checking", 20000.0);
  const auto result = onePerson().build(withAccounts({checking}, {}), std::nullopt);

  EXPECT_EQ(result.warnings, std::vector<std::string>{"quickInputs.totalSavingsOverriddenByCurrentState"});
  EXPECT_EQ(*result.resolvedInputs.sources.find("totalSavings"), QuickPlanValueSource::existingContext);
  // The sum of the saved accounts, not the 100,000 from the questionnaire.
  EXPECT_EQ(result.resolvedInputs.values["totalSavings"], 20000.0);
  ASSERT_EQ(result.currentFinancialState.cashAccounts.size(), 1U);
  // Compares shared pointers, so the saved account must be passed through as the very same object,
  // not rebuilt.
  EXPECT_EQ(result.currentFinancialState.cashAccounts[0], checking);
  EXPECT_EQ(investmentAccountIds(result),
            (std::vector<std::string>{"quick-401k-primary", "quick-roth-primary", "quick-taxable"}));
  const auto& traditional = accountOf(result, "quick-401k-primary");
  // The added accounts exist only as targets for contributions. None of the typed savings goes
  // into them, since the saved 20,000 already stands for what the household has.
  EXPECT_EQ(traditional.totalBalance(), 0);
  // A new 401(k) records a prior year-end balance of zero, whereas the Roth account has no such
  // balance at all.
  EXPECT_EQ(traditional.priorYearEndBalance, 0.0);
  EXPECT_EQ(accountOf(result, "quick-roth-primary").totalBalance(), 0);
  EXPECT_EQ(accountOf(result, "quick-roth-primary").priorYearEndBalance, std::nullopt);
  const auto& taxable = accountOf(result, "quick-taxable");
  EXPECT_EQ(taxable.totalBalance(), 0);
  EXPECT_EQ(taxable.costBasis(), 0.0);
  // Zero cost basis is stated explicitly, so it can be told apart from a basis nobody gave.
  EXPECT_TRUE(taxable.costBasisIsExplicit);
  // The saved cash funds the contributions and receives the salary.
  EXPECT_EQ(contributionOf(result, "quick-contribution-primary-pretax").sourceCashEntityId, "checking_cash");
  EXPECT_EQ(result.plan->incomePolicy->preferredCashEntityIds, std::vector<std::string>{"checking_cash"});
}

TEST(QuickPlanBuilderTest, SavedAccountsOfTheRightOwnersAreUsedAsTheyAre) {
  // Saved under the id that the made-up primary will get, so the account counts as the primary's
  // own.
  const auto traditional = savedAccount("my-401k", InvestmentAccountType::traditional401k, {"quick-primary"});
  // Lists the spouse first: the order of owners must not matter when matching the household.
  const auto joint = savedAccount("joint", InvestmentAccountType::taxableInvestment, {"quick-spouse", "quick-primary"});
  // Has two owner entries but only one person, so it must not pass for an account of the couple.
  const auto repeated =
      savedAccount("repeated", InvestmentAccountType::taxableInvestment, {"quick-primary", "quick-primary"});
  // Belongs to one of the two, so it is no household account either. With joint as the only match,
  // three taxable accounts cause no error.
  const auto solo = savedAccount("solo", InvestmentAccountType::taxableInvestment, {"quick-primary"});
  QuickPlanInputs inputs = twoPersons();
  // Pre-tax and taxable shares of a half each give both people a contribution of both kinds, so
  // the choice of account can be seen for each.
  inputs.taxSplit = SavingsTaxSplit{0.5, 0.0, 0.5};
  const auto result = inputs.build(withAccounts({}, {traditional, repeated, solo, joint}), std::nullopt);

  // Only a cash account and the missing retirement accounts are added; no cash account was saved.
  EXPECT_EQ(result.currentFinancialState.cashAccounts[0]->id, "quick-cash");
  // Saved investments also replace the typed total, so the added cash account starts empty instead
  // of with 5% of 100,000.
  EXPECT_EQ(result.currentFinancialState.cashAccounts[0]->balance, 0);
  // Saved accounts keep their places at the front. Additions follow member by member, primary then
  // spouse, unlike the made-up set, where the 401(k)s come first.
  EXPECT_EQ(investmentAccountIds(result),
            (std::vector<std::string>{"my-401k", "repeated", "solo", "joint", "quick-roth-primary", "quick-401k-spouse",
                                      "quick-roth-spouse"}));
  EXPECT_EQ(contributionOf(result, "quick-contribution-primary-pretax").targetInvestmentAccountId, "my-401k");
  // Both people's taxable contributions must land in the shared account, not in solo, even though
  // solo is the primary's.
  EXPECT_EQ(contributionOf(result, "quick-contribution-primary-taxable").targetInvestmentAccountId, "joint");
  EXPECT_EQ(contributionOf(result, "quick-contribution-spouse-taxable").targetInvestmentAccountId, "joint");
}

TEST(QuickPlanBuilderTest, SavedAssetsAndDebtsStayBesideMadeUpAccounts) {
  CurrentFinancialState state = noAccounts();
  // Neither assets nor debts count as saved accounts, so the typed total still applies and no
  // warning is raised.
  state.assets = {std::make_shared<const Asset>(
      AssetParams{.id = "house", .name = "House", .purchaseDate = DateTime::utc(2020, 1, 1), .currentValue = 400000})};
  state.debts = {std::make_shared<const Debt>(DebtParams{
      .id = "car-loan", .name = "Car loan", .currentBalance = 8000, .originationDate = DateTime::utc(2024, 1, 1)})};
  const auto result = onePerson().build(state, std::nullopt);

  EXPECT_TRUE(result.warnings.empty());
  // 5% of the typed 100,000, as if nothing had been saved.
  EXPECT_DOUBLE_EQ(result.currentFinancialState.cashAccounts[0]->balance, 5000);
  // The lists hold shared pointers, so equality means that the same objects come out.
  EXPECT_EQ(result.currentFinancialState.assets, state.assets);
  EXPECT_EQ(result.currentFinancialState.debts, state.debts);
}

TEST(QuickPlanBuilderTest, ATakenAccountIdGetsTheFirstFreeNumber) {
  // A saved cash account keeps the builder from adding one, so only the investment ids are at
  // stake.
  const auto cash = std::make_shared<const SavingAccount>("checking", "Checking", 100.0);
  // Carries the id the builder would choose but belongs to someone else, so it can be neither
  // reused nor replaced.
  const auto othersAccount = savedAccount("quick-401k-primary", InvestmentAccountType::traditional401k, {"other"});
  auto result = onePerson().build(withAccounts({cash}, {othersAccount}), std::nullopt);
  EXPECT_EQ(contributionOf(result, "quick-contribution-primary-pretax").targetInvestmentAccountId,
            "quick-401k-primary-2");
  EXPECT_EQ(accountOf(result, "quick-401k-primary-2").ownerIds, std::vector<std::string>{"quick-primary"});

  // A Roth account occupies the next id, although a 401(k) is wanted: ids must be free across
  // account types.
  const auto secondTaken = savedAccount("quick-401k-primary-2", InvestmentAccountType::rothIRA, {"other"});
  const auto taxableTaken = savedAccount("quick-taxable", InvestmentAccountType::taxableInvestment, {"other"});
  result = onePerson().build(withAccounts({cash}, {othersAccount, secondTaken, taxableTaken}), std::nullopt);
  // With the plain id and number 2 taken, the 401(k) gets 3. The taxable account has its own count
  // and gets 2, and the Roth id is free as it is.
  EXPECT_EQ(investmentAccountIds(result),
            (std::vector<std::string>{"quick-401k-primary", "quick-401k-primary-2", "quick-taxable",
                                      "quick-401k-primary-3", "quick-roth-primary", "quick-taxable-2"}));
}

TEST(QuickPlanBuilderTest, MoreThanOneHouseholdTaxableAccountFails) {
  // Two accounts with the same single owner both match the household, and the builder refuses to
  // pick one. The message lists them in saved order.
  const auto first = savedAccount("brokerage-a", InvestmentAccountType::taxableInvestment, {"quick-primary"});
  const auto second = savedAccount("brokerage-b", InvestmentAccountType::taxableInvestment, {"quick-primary"});
  EXPECT_EQ(buildError(onePerson(), withAccounts({}, {first, second}), std::nullopt),
            "Quick plan requires exactly one taxable account for household owners [quick-primary]; found 2: "
            "brokerage-a, brokerage-b");

  const auto joint1 = savedAccount("j1", InvestmentAccountType::taxableInvestment, {"quick-primary", "quick-spouse"});
  // The owners are reversed compared with j1, yet it counts as the second match, and the message
  // still names the primary first.
  const auto joint2 = savedAccount("j2", InvestmentAccountType::taxableInvestment, {"quick-spouse", "quick-primary"});
  EXPECT_EQ(buildError(twoPersons(), withAccounts({}, {joint1, joint2}), std::nullopt),
            "Quick plan requires exactly one taxable account for household owners [quick-primary, quick-spouse]; "
            "found 2: j1, j2");
}

TEST(QuickPlanBuilderTest, SavedMembersMustMatchTheQuestionnaire) {
  // Turned 40 in September 2025, so on 15 March 2026 the questionnaire must say 40.
  const UserProfile me{.id = "u-me", .birthYear = 1985, .birthMonth = 9};
  // Turned 39 in January 2026, which is why the baseline spouse's age of 38 has to be changed
  // below.
  const UserProfile partner{.id = "u-partner", .birthYear = 1987, .birthMonth = 1};
  // The partner is listed first on purpose; the primary user id, not the position, decides who
  // leads.
  UserAccountContext couple = savedHousehold({partner, me});
  couple.primaryUserId = "u-me";

  // Sizes are compared before ages, so neither case gets as far as an age message.
  EXPECT_EQ(buildError(onePerson(), noAccounts(), couple),
            "quickInputs household has 1 person(s), but the saved user context has 2");
  EXPECT_EQ(buildError(twoPersons(), noAccounts(), savedHousehold({me})),
            "quickInputs household has 2 person(s), but the saved user context has 1");

  // Born September 1985: 40 in March 2026. The primary comes first whatever the saved order.
  QuickPlanInputs inputs = twoPersons();
  inputs.spouse->currentAge = 39;
  const auto result = inputs.build(noAccounts(), couple);
  EXPECT_EQ(result.userContext.users, (std::vector<UserProfile>{me, partner}));
  EXPECT_EQ(result.userContext.primaryUserId, "u-me");
  // The account id follows the role in the plan, while the owner is the saved member's own id.
  EXPECT_EQ(accountOf(result, "quick-401k-spouse").ownerIds, std::vector<std::string>{"u-partner"});

  // The primary is checked first. The age goes back to 40 afterwards, so that the next call can
  // reach the spouse's check.
  inputs.primary.currentAge = 41;
  EXPECT_EQ(buildError(inputs, noAccounts(), couple),
            "quickInputs.primary.currentAge does not match the saved user profile");
  inputs.primary.currentAge = 40;
  inputs.spouse->currentAge = 38;
  EXPECT_EQ(buildError(inputs, noAccounts(), couple),
            "quickInputs.spouse.currentAge does not match the saved user profile");
}

TEST(QuickPlanBuilderTest, MadeUpMembersAreBornSixMonthsBeforeTheAsOfMonth) {
  struct Case {
    DateTime asOf;
    QuickPlanBirthDate birth;
  };
  // June and July are the two sides of the year change: at age 40, June 2026 gives December 1985
  // and July 2026 gives January 1986. The day of the month has no effect, as the first and last
  // days here show.
  const Case cases[] = {{DateTime::utc(2026, 3, 10), {1985, 9}},
                        {DateTime::utc(2026, 8, 31), {1986, 2}},
                        {DateTime::utc(2026, 6, 30), {1985, 12}},
                        {DateTime::utc(2026, 7, 1), {1986, 1}},
                        {DateTime::utc(2026, 1, 1), {1985, 7}}};
  for (const auto& [date, birth] : cases) {
    const QuickPlanBirthDate got = quickPlanBirthDate(40, date);
    EXPECT_EQ(got.year, birth.year) << date.toIso8601String();
    EXPECT_EQ(got.month, birth.month) << date.toIso8601String();
    const UserProfile profile = quickPlanUserProfile(40, date, "someone");
    EXPECT_EQ(profile, (UserProfile{"someone", std::nullopt, birth.year, birth.month}));
    // The builder runs this same age check on its members, so a made-up profile has to give back
    // exactly the age it was made from.
    EXPECT_EQ(profile.ageOn(date), 40);
  }
}

TEST(QuickPlanBuilderTest, RetirementAndPlanEndFollowTheBirthDates) {
  // The birthday in June is still ahead on 15 March 2026, so the primary is 40, as in the
  // baseline.
  const UserProfile primary{.id = "p", .birthYear = 1985, .birthMonth = 6};
  // Already had the February birthday, so the questionnaire has to say 46.
  const UserProfile spouse{.id = "s", .birthYear = 1980, .birthMonth = 2};
  UserAccountContext household = savedHousehold({primary, spouse});
  // The currency is carried over by itself; it does not have to fit the country, which is still
  // the USA.
  household.currencyCode = "EUR";
  QuickPlanInputs inputs = twoPersons();
  inputs.spouse->currentAge = 46;
  const auto result = inputs.build(noAccounts(), household);
  const FinancialPlan& plan = *result.plan;

  EXPECT_EQ(plan.startDate, planStart);
  // At 95 the primary reaches 2080 and the older spouse 2075. The later year wins, and the plan
  // runs to its last day.
  EXPECT_EQ(plan.endDate, DateTime::utc(2080, 12, 31));
  ASSERT_EQ(plan.incomes.size(), 2U);
  // Both retire at the default age of 65, on the first day of their own birth month: 1985 + 65 and
  // 1980 + 65.
  EXPECT_EQ(plan.incomes[0]->endDate, DateTime::utc(2050, 6, 1));
  EXPECT_EQ(plan.incomes[1]->endDate, DateTime::utc(2045, 2, 1));
  EXPECT_EQ(plan.milestones.users, (std::vector<PlanUserMilestone>{{"p", 2050, 6, 95}, {"s", 2045, 2, 95}}));
  EXPECT_EQ(result.userContext.currencyCode, "EUR");
  EXPECT_EQ(*result.resolvedInputs.sources.find("countryCode"), QuickPlanValueSource::existingContext);
}

TEST(QuickPlanBuilderTest, StateLocalityAndCountryComeFromTheInputsOrTheSavedHousehold) {
  struct Case {
    std::optional<std::string> inputState;
    std::string locality;
    std::optional<std::string> savedState;
    std::string savedCountry;
    std::string message;
  };
  // The rows follow the order of the checks. The fourth needs a valid state and locality to reach
  // the country check, and the last takes its state from the household, which then clashes with a
  // New York locality.
  const Case cases[] = {
      {std::nullopt, "NONE", std::nullopt, "USA",
       "quickInputs.stateCode is required when saved global settings do not supply one"},
      {std::nullopt, "NONE", " ", "USA",
       "quickInputs.stateCode is required when saved global settings do not supply one"},
      {std::nullopt, "NONE", "PR", "USA", "quickInputs.stateCode is not a supported U.S. state"},
      {"NY", "NY-NYC", std::nullopt, "CA", "quickInputs supports only USA in v1"},
      {std::nullopt, "NY-NYC", "NJ", "USA", "quickInputs.localityCode NY-NYC is not in NJ"},
  };
  for (const auto& c : cases) {
    QuickPlanInputs inputs = onePerson();
    inputs.stateCode = c.inputState;
    inputs.localityCode = c.locality;
    // Has no users, so the builder makes up the members while still reading state and country from
    // the household.
    UserAccountContext household;
    household.stateCode = c.savedState;
    household.countryCode = c.savedCountry;
    EXPECT_EQ(buildError(inputs, noAccounts(), household), c.message) << c.message;
  }
  QuickPlanInputs inputs = onePerson();
  inputs.stateCode.reset();
  // Having no household at all must give the same message as a household without a state.
  EXPECT_EQ(buildError(inputs, noAccounts(), std::nullopt),
            "quickInputs.stateCode is required when saved global settings do not supply one");

  // Stray spaces and lower case appear in the questionnaire and in the saved household, so both
  // paths have to normalise.
  inputs.localityCode = "ny-nyc ";
  UserAccountContext household;
  household.stateCode = " ny";
  household.countryCode = " us";
  const auto result = inputs.build(noAccounts(), household);
  EXPECT_EQ(result.userContext.countryCode, "USA");
  EXPECT_EQ(result.userContext.stateCode, "NY");
  EXPECT_EQ(result.userContext.localityCode, "NY-NYC");
  // A household without users still gets the made-up primary.
  EXPECT_EQ(result.userContext.users[0].id, "quick-primary");
  EXPECT_EQ(result.resolvedInputs.values["stateCode"], "NY");
  EXPECT_EQ(result.resolvedInputs.values["localityCode"], "NY-NYC");
  EXPECT_EQ(*result.resolvedInputs.sources.find("stateCode"), QuickPlanValueSource::existingContext);

  // "NONE" leaves the household without a locality and the inputs' own text in the values.
  inputs = onePerson();
  inputs.localityCode = "none";
  const auto withoutLocality = inputs.build(noAccounts(), std::nullopt);
  EXPECT_EQ(withoutLocality.userContext.localityCode, std::nullopt);
  // The builder overwrites this value only when there is a locality, so the text stays in lower
  // case as typed.
  EXPECT_EQ(withoutLocality.resolvedInputs.values["localityCode"], "none");
  EXPECT_EQ(*withoutLocality.resolvedInputs.sources.find("countryCode"), QuickPlanValueSource::productDefault);
}

TEST(QuickPlanBuilderTest, RandomMarketsSpreadThreeDeviationsAroundTheRates) {
  const Json params = onePerson().build(noAccounts(), std::nullopt).randomFactoryParams;
  const Json& assumptions = params["assumptions"];
  ASSERT_EQ(params.size(), 1U);
  std::vector<std::string> keys;
  for (const auto& [key, value] : assumptions.items()) keys.push_back(key);
  // The order is fixed by the builder. The last key is "inflation", not "inflationRate" as in the
  // resolved assumptions.
  EXPECT_EQ(keys, (std::vector<std::string>{"capitalGrowthRate", "bondYield", "bondInterestYield", "inflation"}));

  // Compounded: exp(ln 1.065 -/+ 0.57) - 1.
  const Json& growth = assumptions["capitalGrowthRate"];
  EXPECT_EQ(growth["type"], "random");
  EXPECT_EQ(growth["params"]["mean"], 0.065);
  EXPECT_EQ(growth["params"]["stdDev"], 0.19);
  // ln 1.065 is about 0.063, so the exponents are -0.507 and 0.633. The bounds are uneven around
  // 6.5%: about 46 points below and 82 above.
  EXPECT_NEAR(growth["params"]["minAnnualRate"].get<double>(), -0.39772, 1e-4);
  EXPECT_NEAR(growth["params"]["maxAnnualRate"].get<double>(), 0.88320, 1e-4);
  // Bond yields use plain subtraction: 0.05 less and plus 3 x 0.095 = 0.285.
  EXPECT_NEAR(assumptions["bondYield"]["params"]["minAnnualRate"].get<double>(), -0.235, 1e-12);
  EXPECT_NEAR(assumptions["bondYield"]["params"]["maxAnnualRate"].get<double>(), 0.335, 1e-12);
  // Bond interest is a bare number, without a type or bounds, because it does not vary.
  EXPECT_EQ(assumptions["bondInterestYield"], 0.035);
  // 0.03 less and plus 3 x 0.04 = 0.12; inflation may go below zero.
  EXPECT_NEAR(assumptions["inflation"]["params"]["minAnnualRate"].get<double>(), -0.09, 1e-12);
  EXPECT_NEAR(assumptions["inflation"]["params"]["maxAnnualRate"].get<double>(), 0.15, 1e-12);
}

TEST(QuickPlanBuilderTest, PlanCarriesTheRatesPoliciesAndFlows) {
  QuickPlanInputs inputs = twoPersons();
  // Overrides a single rate, so the generators below must show 0.07 for growth and the defaults
  // elsewhere.
  inputs.assumptions.capitalGrowthRate = 0.07;
  inputs.usePreTaxBefore59AndPayPenalty = true;
  // A given 0 is not the same as a missing amount: it switches the estimate off and leaves the
  // spouse without a benefit.
  inputs.spouse->annualSocialSecurity = 0;
  inputs.cashManagementPolicy.minimum = 10000;
  const auto result = inputs.build(noAccounts(), std::nullopt);
  const FinancialPlan& plan = *result.plan;

  ASSERT_EQ(plan.assumptionGenerators.size(), 6U);
  // Generators are found by position, and the cast throws if a different kind stands there, so
  // this also pins their order.
  const auto& inflation = dynamic_cast<const ConstantInflationGenerator&>(*plan.assumptionGenerators[0]);
  EXPECT_EQ(inflation.rate(), 0.03);
  EXPECT_EQ(inflation.baseDate(), planStart);
  EXPECT_EQ(dynamic_cast<const ConstantCapitalGrowthRateGenerator&>(*plan.assumptionGenerators[1]).rate(), 0.07);
  EXPECT_EQ(dynamic_cast<const ConstantDividendYieldGenerator&>(*plan.assumptionGenerators[2]).rate(), 0.035);
  EXPECT_EQ(dynamic_cast<const ConstantCashInterestRateGenerator&>(*plan.assumptionGenerators[3]).rate(), 0.03);
  EXPECT_EQ(dynamic_cast<const ConstantBondYieldGenerator&>(*plan.assumptionGenerators[4]).rate(), 0.05);
  EXPECT_EQ(dynamic_cast<const ConstantBondInterestYieldGenerator&>(*plan.assumptionGenerators[5]).rate(), 0.035);
  EXPECT_EQ(*result.resolvedInputs.sources.find("assumptions.capitalGrowthRate"), QuickPlanValueSource::provided);
  EXPECT_EQ(*result.resolvedInputs.sources.find("assumptions.inflationRate"), QuickPlanValueSource::productDefault);

  const auto& policy = *plan.taxPolicy;
  EXPECT_EQ(policy.earlyRetirementWithdrawalMode, EarlyRetirementWithdrawalMode::preTaxWithPenalty);
  ASSERT_TRUE(policy.withdrawStrategy.has_value());
  EXPECT_EQ(std::get<ByTaxBucketWithdrawStrategy>(*policy.withdrawStrategy).bucketOrder,
            (std::vector{WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable,
                         WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::taxFree}));
  // The builder sets no cash preferences or minimums for withdrawals; the household's minimum of
  // 10,000 goes into the cash management policy instead.
  EXPECT_TRUE(policy.preferredCashEntityIds.empty());
  EXPECT_TRUE(policy.minimumCashByAccountId.empty());
  EXPECT_EQ(policy.minimumTotalCash, std::nullopt);
  EXPECT_FALSE(plan.incomePolicy->allowSplitProportionally);
  EXPECT_EQ(plan.cashManagementPolicy->minimum, 10000.0);
  EXPECT_EQ(plan.precision, PlanExecutionPrecision::real());
  EXPECT_EQ(plan.rmdWithdrawalRule, nullptr);
  EXPECT_TRUE(plan.rothConversionStrategies.empty());

  const Income& salary = *plan.incomes[0];
  EXPECT_EQ(salary.id, "quick-salary-primary");
  EXPECT_EQ(salary.name, "Salary");
  EXPECT_EQ(salary.type, IncomeType::salary);
  // The amount stays yearly although the flow is monthly, so 100,000 is expected here, not a
  // twelfth of it.
  EXPECT_EQ(salary.annualAmount, 100000);
  EXPECT_EQ(salary.value, 100000);
  EXPECT_EQ(salary.frequency(), Frequency::monthly);
  EXPECT_TRUE(salary.isInflationAdjusted);
  EXPECT_EQ(salary.inflationBaseDate, planStart);
  EXPECT_EQ(salary.startDate, planStart);
  EXPECT_EQ(salary.ownerId, "quick-primary");
  EXPECT_EQ(salary.endAnchor, (RetirementAnchor{"quick-primary", 0}));

  ASSERT_EQ(plan.expenses.size(), 1U);
  const Expense& living = *plan.expenses[0];
  EXPECT_EQ(living.id, "quick-living-expense");
  EXPECT_EQ(living.name, "Living expenses");
  EXPECT_EQ(living.type, ExpenseType::livingExpense);
  EXPECT_EQ(living.annualAmount, 60000);
  EXPECT_TRUE(living.isInflationAdjusted);
  // The salary has a base date and the living expense has none, though both are adjusted for
  // inflation.
  EXPECT_EQ(living.inflationBaseDate, std::nullopt);
  EXPECT_EQ(living.startDate, planStart);
  // Spending ends with the plan, not with a retirement, and belongs to no single person.
  EXPECT_EQ(living.endDate, plan.endDate);
  EXPECT_EQ(living.ownerId, std::nullopt);

  // Monthly earnings of 8,333.33 against the 2026 bend points (1,286 and 7,749) give a primary
  // amount of 3,313.2; at the full retirement age of 67 that is 3,313 a month. A benefit of 0 is
  // left out.
  ASSERT_EQ(plan.socialSecurityBenefits.users.size(), 1U);
  // 12 x 3,313 is 39,756 a year, starting in 2052, the year the primary turns 67.
  EXPECT_EQ(plan.socialSecurityBenefits.users[0],
            (SocialSecurityBenefit{.userId = "quick-primary", .startYear = 1985 + 67, .annualAmount = 39756}));
  const Json& values = result.resolvedInputs.values;
  EXPECT_EQ(values["primary"]["annualSocialSecurity"], 39756.0);
  // The 0 remains visible in the values even though the plan has no entry for it.
  EXPECT_EQ(values["spouse"]["annualSocialSecurity"], 0.0);
  EXPECT_EQ(*result.resolvedInputs.sources.find("primary.annualSocialSecurity"), QuickPlanValueSource::derived);
  EXPECT_EQ(*result.resolvedInputs.sources.find("spouse.annualSocialSecurity"), QuickPlanValueSource::provided);
}

TEST(QuickPlanBuilderTest, ResolvedValuesKeepTheInputsOrderAndAppendWhatWasWorkedOut) {
  const auto result = onePerson().build(noAccounts(), std::nullopt);
  const Json& values = result.resolvedInputs.values;
  std::vector<std::string> keys;
  for (const auto& [key, value] : values.items()) keys.push_back(key);
  // The keys up to "planName" come from the inputs' own JSON, with the total, state and plan id
  // overwritten in place. From "countryCode" on they are appended in the order in which build()
  // assigns them.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"primary", "totalSavings", "annualSpending", "stateCode", "localityCode",
                                      "cashManagementPolicy", "planId", "planName", "countryCode", "filingStatus",
                                      "taxSplit", "cashFraction", "taxableCostBasisFraction",
                                      "primaryRetirementSavingsFraction", "allocation", "asOfDate", "assumptions"}));
  // The inputs gave only the first three values; the ages are defaults and the benefit is the
  // estimate for claiming at 67.
  EXPECT_EQ(values["primary"], Json({{"currentAge", 40},
                                     {"annualIncome", 100000.0},
                                     {"annualSavings", 12000.0},
                                     {"retirementAge", 65},
                                     {"longevityAge", 95},
                                     {"socialSecurityClaimAge", 67},
                                     {"annualSocialSecurity", 39756.0}}));
  EXPECT_EQ(values["taxSplit"], Json({{"taxDeferred", 0.1}, {"taxFree", 0.0}, {"taxable", 0.9}}));
  EXPECT_EQ(values["cashFraction"], 0.05);
  EXPECT_EQ(values["taxableCostBasisFraction"], 0.3);
  EXPECT_EQ(values["allocation"], Json({{"stock", 0.6}, {"bond", 0.3}, {"cash", 0.1}}));
  EXPECT_EQ(values["asOfDate"], "2026-03-15T00:00:00.000Z");
  // Compares the text, not the object, so the order of the rate table is checked along with the
  // values.
  EXPECT_EQ(values["assumptions"].dump(),
            R"({"inflationRate":0.03,"capitalGrowthRate":0.065,"dividendYield":0.035,"cashInterestRate":0.03,)"
            R"("bondYield":0.05,"bondInterestYield":0.035,"capitalGrowthStandardDeviation":0.19,)"
            R"("bondYieldStandardDeviation":0.095,"inflationStandardDeviation":0.04})");

  const std::vector<std::string> sourceKeys = result.resolvedInputs.sources.keys();
  // The Social Security key comes last because the builder adds it in a separate loop. The rates
  // sit between the allocation and the as-of date, in the order of the rate table.
  EXPECT_EQ(sourceKeys, (std::vector<std::string>{"primary.currentAge",
                                                  "primary.annualIncome",
                                                  "primary.annualSavings",
                                                  "primary.retirementAge",
                                                  "primary.longevityAge",
                                                  "primary.socialSecurityClaimAge",
                                                  "totalSavings",
                                                  "annualSpending",
                                                  "stateCode",
                                                  "localityCode",
                                                  "countryCode",
                                                  "taxSplit",
                                                  "cashFraction",
                                                  "taxableCostBasisFraction",
                                                  "primaryRetirementSavingsFraction",
                                                  "allocation",
                                                  "assumptions.inflationRate",
                                                  "assumptions.capitalGrowthRate",
                                                  "assumptions.dividendYield",
                                                  "assumptions.cashInterestRate",
                                                  "assumptions.bondYield",
                                                  "assumptions.bondInterestYield",
                                                  "assumptions.capitalGrowthStandardDeviation",
                                                  "assumptions.bondYieldStandardDeviation",
                                                  "assumptions.inflationStandardDeviation",
                                                  "asOfDate",
                                                  "planId",
                                                  "planName",
                                                  "primary.annualSocialSecurity"}));
  EXPECT_EQ(*result.resolvedInputs.sources.find("primary.retirementAge"), QuickPlanValueSource::productDefault);
  EXPECT_EQ(*result.resolvedInputs.sources.find("planId"), QuickPlanValueSource::provided);
  // build() does not set this, so the expected text is the default of the resolved inputs type.
  EXPECT_EQ(result.resolvedInputs.socialSecurityEstimatorVersion, "ssa-2026-current-income-proxy");
}

TEST(QuickPlanBuilderTest, BlankPlanIdAndNameAreMadeUp) {
  QuickPlanInputs inputs = onePerson();
  // Spaces count as blank, because the builder trims before it tests for an empty id.
  inputs.planId = "  ";
  inputs.planName = "";
  auto result = inputs.build(noAccounts(), std::nullopt);
  const std::string id = result.plan->id;
  // Ensures that something follows the prefix; otherwise the search for non-digits would find
  // nothing and pass on a bare "quick-".
  ASSERT_GT(id.size(), 6U);
  EXPECT_EQ(id.substr(0, 6), "quick-");
  EXPECT_EQ(id.find_first_not_of("0123456789", 6), std::string::npos) << id;
  EXPECT_EQ(result.plan->name, "Quick plan");
  // The same id must appear in the plan and in the record, so the clock may be read only once per
  // build.
  EXPECT_EQ(result.resolvedInputs.values["planId"], id);
  EXPECT_EQ(*result.resolvedInputs.sources.find("planId"), QuickPlanValueSource::derived);
  EXPECT_EQ(*result.resolvedInputs.sources.find("planName"), QuickPlanValueSource::productDefault);

  // Text that is not blank is kept, without its outer spaces.
  inputs.planId = " mine ";
  inputs.planName = " My plan ";
  result = inputs.build(noAccounts(), std::nullopt);
  EXPECT_EQ(result.plan->id, "mine");
  EXPECT_EQ(result.plan->name, "My plan");
}

TEST(QuickPlanBuilderTest, InvalidInputsFailBeforeAnythingIsBuilt) {
  QuickPlanInputs inputs = onePerson();
  // One year below the lowest age accepted.
  inputs.primary.currentAge = 17;
  // The age is checked before the saved household's size.
  EXPECT_EQ(buildError(inputs, noAccounts(), savedHousehold({{.id = "a"}, {.id = "b"}})),
            "quickInputs.primary.currentAge must be between 18 and 100");
}

TEST(QuickPlanBuilderTest, DocumentListsItsPiecesAndWarningsOnlyWhenThereAreAny) {
  auto result = onePerson().build(noAccounts(), std::nullopt);
  Json json = result.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Without warnings the key is left out altogether, not written as an empty list.
  EXPECT_EQ(keys, (std::vector<std::string>{"plan", "currentDate", "currentFinancialState", "userContext",
                                            "resolvedInputs", "randomFactoryParams"}));
  EXPECT_EQ(json["currentDate"], "2026-03-15T00:00:00.000Z");
  EXPECT_EQ(json["plan"], result.plan->toJson());
  EXPECT_EQ(json["currentFinancialState"], result.currentFinancialState.toJson());
  EXPECT_EQ(json["userContext"], result.userContext.toJson());
  EXPECT_EQ(json["resolvedInputs"], result.resolvedInputs.toJson());

  const auto cash = std::make_shared<const SavingAccount>("checking", "Checking", 100.0);
  // The saved cash account triggers the warning about the replaced total, which brings in the
  // extra key.
  json = onePerson().build(withAccounts({cash}, {}), std::nullopt).toJson();
  EXPECT_EQ(json["warnings"], Json::array({"quickInputs.totalSavingsOverriddenByCurrentState"}));
}

TEST(ResolvedQuickPlanInputsTest, ReadsBackWhatTheBuilderWrote) {
  const auto resolved = onePerson().build(noAccounts(), std::nullopt).resolvedInputs;
  // A full trip through JSON; the keys are compared as a list, so their order has to survive as
  // well.
  const auto readBack = ResolvedQuickPlanInputs::fromJson(resolved.toJson());
  EXPECT_EQ(readBack.values, resolved.values);
  EXPECT_EQ(readBack.sources.keys(), resolved.sources.keys());
  EXPECT_EQ(readBack.toJson(), resolved.toJson());
}

TEST(ResolvedQuickPlanInputsTest, UnknownSourcesAndAMissingVersionReadAsDefaults) {
  const auto readBack = ResolvedQuickPlanInputs::fromJson(
      {{"values", {{"totalSavings", 5.0}}}, {"sources", {{"totalSavings", "guessed"}, {"planId", "derived"}}}});
  // An unknown source name does not throw; it reads as a product default, while the known
  // "derived" beside it is kept.
  EXPECT_EQ(*readBack.sources.find("totalSavings"), QuickPlanValueSource::productDefault);
  EXPECT_EQ(*readBack.sources.find("planId"), QuickPlanValueSource::derived);
  EXPECT_EQ(readBack.socialSecurityEstimatorVersion, "ssa-2026-current-income-proxy");
  // A missing version is filled in, but one of the wrong type, here a number, is an error.
  EXPECT_THROW(ResolvedQuickPlanInputs::fromJson({{"socialSecurityEstimatorVersion", 3}}), TypeError);
}

}  // namespace
}  // namespace kestrova::engine
