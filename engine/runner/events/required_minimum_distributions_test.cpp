#include "engine/runner/events/required_minimum_distributions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/setup/distribution_rules.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using Type = InvestmentAccountType;
using Packs = std::vector<Json>;

const DateTime newYear2025 = DateTime::utc(2025, 1, 1, 0, 0, 0, 3);

// Start at 73 for those born from 1951, at 75 from 1960; the published uniform lifetime divisors
// of ages 72 to 76.
const Json startAgeBrackets = Json::parse(R"({"start_age_brackets": [{"born_on_or_after": 1960, "start_age": 75},
                                                                     {"born_on_or_after": 1951, "start_age": 73}]})");
Json rmdRule() {
  return {{"categories", {{"ira_tax_deferred", startAgeBrackets}, {"employer_plan_tax_deferred", startAgeBrackets}}},
          {"uniform_lifetime_divisors", {{"72", 27.4}, {"73", 26.5}, {"74", 25.5}, {"75", 24.6}, {"76", 23.7}}}};
}

Json packWithRmd() {
  return federalPackJson(2025, {{"rmd", rmdRule()}});
}

// Alex turns 73 in 2025 (in December), Lee 75, Kim 72 and Sam 65; Alex is the primary member
// though listed after Sam.
UserAccountContext household(const std::string& countryCode = "USA") {
  return UserAccountContext{.users = {{.id = "sam", .birthYear = 1960},
                                      {.id = "alex", .birthYear = 1952, .birthMonth = 12},
                                      {.id = "lee", .birthYear = 1950},
                                      {.id = "kim", .birthYear = 1953}},
                            .primaryUserId = "alex",
                            .countryCode = countryCode};
}

std::unique_ptr<FinancialPlanRunner> runnerWith(std::vector<InvestmentAccountPtr> accounts,
                                                std::optional<UserAccountContext> users,
                                                const std::optional<std::string>& packFolder,
                                                Json sections = Json::object()) {
  const CurrentFinancialState state =
      CurrentFinancialState::empty(testRunStart)
          .copyWith(
              {.cashAccounts = std::vector<SavingAccountPtr>{cashAccount("bank", 1000), cashAccount("savings", 0)},
               .investmentAccounts = std::move(accounts)});
  return std::make_unique<FinancialPlanRunner>(planOf(2025, 2034, std::move(sections)), state, PlanExecutionPrecision{},
                                               packFolder, std::move(users));
}

InvestmentAccountPtr ira(Type type, double balance, std::vector<std::string> owners = {"alex"}) {
  return ownedAccount("ira", type, {{EntityType::stock, 1.0}}, balance, std::move(owners));
}

// Where the account "ira" stands among the keys of the run's accounts table.
size_t iraPlace(const RunContext& run) {
  return HoldingAccounts::placeIn(run.accounts().accountTypeById, "ira");
}

// The room for prior year-end balances of the run's accounts table, with `balance` kept for "ira".
PriorYearEndBalances priorOfIra(const RunContext& run, std::optional<double> balance) {
  PriorYearEndBalances prior(run.accounts().accountTypeById.size());
  if (balance) prior.set(iraPlace(run), *balance);
  return prior;
}

struct EarlierDistribution {
  TaxDeferredDistributionKind kind;
  double amount;
};

struct DistributionCase {
  const char* name;
  Type type = Type::traditionalIRA;
  std::vector<std::string> owners = {"alex"};
  double balance = 530;
  std::optional<double> priorYearEnd = 530;
  std::optional<EarlierDistribution> earlier;
  std::string countryCode = "USA";
  double taken = 0;
};

// The set-up reads the rules of the plan's years ahead of the runs; a year whose pack cannot be
// read still fails the run that asks for it, with the repository's own error.
TEST(RequiredMinimumDistributionsTest, AYearWhosePackCannotBeReadFailsTheRunWithTheRepositorysError) {
  const UsCalculatorFixture packs(Packs{packWithRmd()});
  packs.writeFile("us/federal/2027.json", Json::array());
  std::string repositoryError;
  try {
    TaxRulePackRepository(packs.path()).getRulePack(2026);
  } catch (const std::exception& error) {
    repositoryError = error.what();
  }
  ASSERT_FALSE(repositoryError.empty());
  const auto runner = runnerWith({ira(Type::traditionalIRA, 530)}, household(), packs.path());
  const auto execution = runner->createExecution({});
  try {
    execution->processAll();
    ADD_FAILURE() << "the run went past a year without a readable pack";
  } catch (const std::exception& error) {
    EXPECT_EQ(error.what(), repositoryError);
  }
}

// Only a set-up with an account that could owe a distribution reads the year's rules: a year whose
// pack cannot be read fails the check of a household with a traditional IRA, not of one whose
// only retirement account is a Roth IRA.
TEST(RequiredMinimumDistributionsTest, OnlyAnAccountThatCouldOweReadsTheYearsRules) {
  const UsCalculatorFixture packs(Packs{packWithRmd()});
  packs.writeFile("us/federal/2027.json", Json::array());
  const DateTime taxEvent = DateTime::utc(2027, 12, 31, 23, 59, 59);
  const testing::TestRun withRoth(runnerWith({ira(Type::rothIRA, 530)}, household(), packs.path()));
  EXPECT_NO_THROW(diagnoseRequiredMinimumDistributionShortfalls(*withRoth, taxEvent));
  const testing::TestRun withIra(runnerWith({ira(Type::traditionalIRA, 530)}, household(), packs.path()));
  EXPECT_ANY_THROW(diagnoseRequiredMinimumDistributionShortfalls(*withIra, taxEvent));
}

TEST(RequiredMinimumDistributionsTest, TakesThePriorYearEndBalanceOverTheOwnersDivisorLessWhatWasDistributed) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const DistributionCase cases[] = {
      {.name = "530 over 26.5 at 73, though born in December", .taken = 20},
      {.name = "only what is left", .balance = 15, .taken = 15},
      {.name = "no year-end entry: today's balance", .priorYearEnd = std::nullopt, .taken = 20},
      {.name = "another age, another divisor: 492 over 24.6", .owners = {"lee"}, .priorYearEnd = 492, .taken = 20},
      {.name = "not yet at the start age", .owners = {"kim"}, .taken = 0},
      {.name = "born 1960 starts at 75", .owners = {"sam"}, .taken = 0},
      {.name = "covered earlier in the year",
       .earlier = EarlierDistribution{TaxDeferredDistributionKind::rmdCreditable, 19.995},
       .taken = 0},
      {.name = "partly covered",
       .earlier = EarlierDistribution{TaxDeferredDistributionKind::rmdCreditable, 5},
       .taken = 15},
      {.name = "a Roth conversion covers nothing",
       .earlier = EarlierDistribution{TaxDeferredDistributionKind::rothConversion, 20},
       .taken = 20},
      {.name = "Roth IRA", .type = Type::rothIRA, .taken = 0},
      {.name = "457(b)", .type = Type::traditional457b, .taken = 20},
      {.name = "401(k)", .type = Type::traditional401k, .taken = 20},
      {.name = "joint account goes to the primary member", .owners = {"sam", "alex"}, .taken = 20},
      {.name = "no owner: the primary member", .owners = {}, .taken = 20},
      {.name = "owner outside the household", .owners = {"pat"}, .taken = 0},
      {.name = "usa in lower case with blanks", .countryCode = " usa ", .taken = 20},
      {.name = "outside the United States", .countryCode = "CA", .taken = 0},
  };
  for (const DistributionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TestRun run(runnerWith({ira(c.type, c.balance, c.owners)}, household(c.countryCode), packs.path()));
    RunState state = seededRunState(*run, false);
    if (c.earlier) {
      run->taxProcessorManager().recordTaxDeferredDistribution(DateTime::utc(2025, 1, 1), iraPlace(*run),
                                                               c.earlier->kind, c.earlier->amount);
    }
    applyRequiredMinimumDistributions(*run, state, newYear2025, priorOfIra(*run, c.priorYearEnd));

    EXPECT_NEAR(valueOf(state, "ira_stock_0"), c.balance - c.taken, 1e-9);
    EXPECT_NEAR(valueOf(state, "bank_cash"), 1000 + c.taken, 1e-9);
    const double earlierCreditable =
        c.earlier && c.earlier->kind == TaxDeferredDistributionKind::rmdCreditable ? c.earlier->amount : 0.0;
    const double total = run->taxProcessorManager().creditableDistributions().distributed(2025, iraPlace(*run));
    EXPECT_NEAR(total, earlierCreditable + c.taken, 1e-9);
  }
}

// An account without an id is credited with none of its draws: its whole minimum is taken.
TEST(RequiredMinimumDistributionsTest, AnAccountWithoutAnIdIsCreditedWithNoEarlierDraw) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const TestRun run(runnerWith({ownedAccount("", Type::traditionalIRA, {{EntityType::stock, 1.0}}, 530, {"alex"})},
                               household(), packs.path()));
  RunState state = seededRunState(*run, false);
  const size_t place = HoldingAccounts::placeIn(run->accounts().accountTypeById, "");
  run->taxProcessorManager().recordTaxDeferredDistribution(DateTime::utc(2025, 1, 1), place,
                                                           TaxDeferredDistributionKind::rmdCreditable, 20);

  applyRequiredMinimumDistributions(*run, state, newYear2025, PriorYearEndBalances{});

  // 530 over 26.5, none of it covered by the 20 drawn before.
  EXPECT_NEAR(valueOf(state, "bank_cash"), 1000 + 20, 1e-9);
}

TEST(RequiredMinimumDistributionsTest, TheDistributionIsTaxableIncomeAndLeavesACashRecord) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const TestRun run(runnerWith({ira(Type::traditionalIRA, 530)}, household(), packs.path()));
  RunState state = seededRunState(*run, true);
  applyRequiredMinimumDistributions(*run, state, newYear2025, priorOfIra(*run, 530));

  std::vector<TaxableRecord> records;
  for (const TaxableRecord& record : run->taxProcessorManager().forYear(2025).records()) {
    if (record.category == PlanActionCategory::income) records.push_back(record);
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable);
  EXPECT_DOUBLE_EQ(records[0].amount, 20);
  EXPECT_EQ(records[0].metadataText("sourceName"), "requiredMinimumDistribution");
  EXPECT_EQ(records[0].metadataText("incomeType"), "customIncome");

  // Kept by a run that keeps the period's detail, like the waterfall's own records of the sale.
  const std::string cashId =
      "ira_required_minimum_distribution_cash_" + std::to_string(newYear2025.microsecondsSinceEpoch());
  const Entity* cash = derivedWithId(state, cashId);
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->name, "Cash from Required Minimum Distribution for ira");
  EXPECT_DOUBLE_EQ(cash->value, 20);
  EXPECT_EQ(cash->entityType(), EntityType::cash);
  ASSERT_NE(cash->generatedFrom, nullptr);
  EXPECT_EQ(cash->generatedFrom->id, "ira_stock_0");
  EXPECT_EQ(cash->startDate, newYear2025);
  EXPECT_EQ(cash->endDate, newYear2025);
  EXPECT_EQ(cash->eventFrequency, Frequency::oneTime);

  const auto* income = dynamic_cast<const Income*>(derivedWithId(
      state, "ira_stock_0_requiredMinimumDistribution_" + std::to_string(newYear2025.microsecondsSinceEpoch())));
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(income->name, "Required Minimum Distribution from Stock");
  EXPECT_EQ(income->sourceName, "requiredMinimumDistribution");
}

// A run that keeps no detail draws, deposits and reports the same distribution, and keeps none of
// the period's derived entities, which only results that keep detail read.
TEST(RequiredMinimumDistributionsTest, ARunKeepingNoDetailBooksTheSameDistributionWithoutDerivedEntities) {
  for (const bool keepDetail : {false, true}) {
    SCOPED_TRACE(keepDetail);
    UsCalculatorFixture packs(Packs{packWithRmd()});
    const TestRun run(runnerWith({ira(Type::traditionalIRA, 530)}, household(), packs.path()));
    RunState state = seededRunState(*run, keepDetail);
    applyRequiredMinimumDistributions(*run, state, newYear2025, priorOfIra(*run, 530));

    // 530 / 26.5 = 20 leaves the IRA and reaches the household's cash.
    EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_0"), 510);
    EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash") + valueOf(state, "savings_cash"), 1020);
    double income = 0;
    for (const TaxableRecord& record : run->taxProcessorManager().forYear(2025).records()) {
      if (record.category == PlanActionCategory::income) income += record.amount;
    }
    EXPECT_DOUBLE_EQ(income, 20);
    EXPECT_EQ(state.periodDerived.empty(), !keepDetail);
  }
}

TEST(RequiredMinimumDistributionsTest, SellsByThePlansRuleFromTheAccountAloneAndDepositsAsCustomIncome) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  // The plan's expenses would draw the bank's cash first; the distribution must come out of the
  // IRA, bonds first by its own rule, and go where custom income goes.
  const Json sections = Json::parse(R"({
    "rmdWithdrawalRule": {"nonCashSellOrder": ["bond", "stock"]},
    "incomePolicy": {"default": {"preferredCashEntityIds": ["bank_cash"]},
                     "perIncomeRules": {"customIncome": {"preferredCashEntityIds": ["savings_cash"]}}}})");
  const InvestmentAccountPtr account =
      ownedAccount("ira", Type::traditionalIRA, {{EntityType::stock, 0.5}, {EntityType::bond, 0.5}}, 530, {"alex"});
  const TestRun run(runnerWith({account}, household(), packs.path(), sections));
  RunState state = seededRunState(*run, false);

  EXPECT_DOUBLE_EQ(withdrawRequiredMinimumDistributionFromAccount(*run, state, *account, newYear2025, 20), 20);

  EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_0"), 265);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_bond_1"), 245);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 1000);
  EXPECT_DOUBLE_EQ(valueOf(state, "savings_cash"), 20);
  EXPECT_DOUBLE_EQ(withdrawRequiredMinimumDistributionFromAccount(*run, state, *account, newYear2025, 0.01), 0);
}

// Whatever the plan's rule names first, a distribution comes out of its own account: not out of
// the preferred cash of the bank, nor out of another pre-tax account ahead of it in the order.
TEST(RequiredMinimumDistributionsTest, DrawsOnItsAccountAloneWhateverTheRuleNamesFirst) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const char* rules[] = {
      R"({"preferredCashEntityIds": ["bank_cash"]})",
      R"({"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["bank_cash", "other", "ira"]}})",
      R"({"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["other_stock_0", "ira"]}})",
      R"({"withdrawStrategy": {"type": "byTaxBucket", "bucketOrder": ["cash", "taxDeferred"]}})",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    const InvestmentAccountPtr account = ira(Type::traditionalIRA, 530);
    const InvestmentAccountPtr other =
        ownedAccount("other", Type::traditionalIRA, {{EntityType::stock, 1.0}}, 400, {"alex"});
    const Json sections = {{"rmdWithdrawalRule", Json::parse(rule)}};
    const TestRun run(runnerWith({other, account}, household(), packs.path(), sections));
    RunState state = seededRunState(*run, false);

    EXPECT_DOUBLE_EQ(withdrawRequiredMinimumDistributionFromAccount(*run, state, *account, newYear2025, 20), 20);

    EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_0"), 510);
    EXPECT_DOUBLE_EQ(valueOf(state, "other_stock_0"), 400);
    // Where custom income goes.
    EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 1020);
  }
}

// A rule that sells nothing leaves the whole distribution unfunded; after today no cash pool
// covers it, and the run stops with what was asked and what was left.
TEST(RequiredMinimumDistributionsTest, ADistributionItsRuleCannotFundFailsWithTheAmountLeft) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const InvestmentAccountPtr account = ira(Type::traditionalIRA, 530);
  const Json sections = Json::parse(R"({"rmdWithdrawalRule": {"allowSellNonCashIfInsufficient": false}})");
  const TestRun run(runnerWith({account}, household(), packs.path(), sections));
  RunState state = seededRunState(*run, false);
  try {
    withdrawRequiredMinimumDistributionFromAccount(*run, state, *account, newYear2025, 20);
    ADD_FAILURE() << "an unfunded distribution passed";
  } catch (const InsufficientFundsError& error) {
    EXPECT_DOUBLE_EQ(error.requested(), 20);
    EXPECT_DOUBLE_EQ(error.remaining(), 20);
  }
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_0"), 530);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 1000);
}

// Entries of three listed accounts, one of them empty, of an unlisted one and plain cash, each
// holding a different sum: each listed account gets its own entries' sum, an empty one 0, and an
// unlisted one keeps no balance.
TEST(RequiredMinimumDistributionsTest, YearEndBalancesSumEachListedAccountsOwnEntries) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const InvestmentAccountPtr ira =
      ownedAccount("ira", Type::traditionalIRA, {{EntityType::stock, 0.5}, {EntityType::bond, 0.5}}, 530, {"alex"});
  const InvestmentAccountPtr plan401k =
      ownedAccount("k401", Type::traditional401k, {{EntityType::stock, 1.0}}, 300, {"lee"});
  const InvestmentAccountPtr roth = ownedAccount("roth", Type::rothIRA, {{EntityType::stock, 1.0}}, 70, {"alex"});
  const InvestmentAccountPtr closed =
      ownedAccount("closed", Type::traditionalIRA, {{EntityType::stock, 1.0}}, 0, {"alex"});
  const TestRun run(runnerWith({roth, ira, plan401k, closed}, household(), packs.path()));
  const RunState state = seededRunState(*run, false);
  const auto place = [&](const char* id) { return HoldingAccounts::placeIn(run->accounts().accountTypeById, id); };
  PriorYearEndBalances balances(run->accounts().accountTypeById.size());
  balances.set(place("k401"), 1);
  balances.set(place("ira"), 2);
  balances.set(place("closed"), 3);

  recordYearEndBalances(*run, state, balances);

  EXPECT_EQ(balances.find(place("roth")), nullptr);
  EXPECT_EQ(balances.find(place("bank")), nullptr);
  ASSERT_NE(balances.find(place("ira")), nullptr);
  ASSERT_NE(balances.find(place("k401")), nullptr);
  ASSERT_NE(balances.find(place("closed")), nullptr);
  EXPECT_DOUBLE_EQ(*balances.find(place("ira")), 530);
  EXPECT_DOUBLE_EQ(*balances.find(place("k401")), 300);
  EXPECT_DOUBLE_EQ(*balances.find(place("closed")), 0);
}

// Balances recorded one after the other: the later year end fills only the balances it is given
// and leaves those the earlier one filled as they were.
TEST(RequiredMinimumDistributionsTest, AYearEndFillsOnlyTheBalancesItIsGiven) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const InvestmentAccountPtr ira =
      ownedAccount("ira", Type::traditionalIRA, {{EntityType::stock, 0.5}, {EntityType::bond, 0.5}}, 530, {"alex"});
  const InvestmentAccountPtr plan401k =
      ownedAccount("k401", Type::traditional401k, {{EntityType::stock, 1.0}}, 300, {"lee"});
  const TestRun run(runnerWith({ira, plan401k}, household(), packs.path()));
  const RunState state = seededRunState(*run, false);
  const size_t places = run->accounts().accountTypeById.size();
  const size_t k401Place = HoldingAccounts::placeIn(run->accounts().accountTypeById, "k401");
  PriorYearEndBalances earlier(places);
  earlier.set(k401Place, 0);
  earlier.set(iraPlace(*run), 0);
  PriorYearEndBalances later = priorOfIra(*run, 9);

  recordYearEndBalances(*run, state, earlier);
  recordYearEndBalances(*run, state, later);

  ASSERT_NE(earlier.find(k401Place), nullptr);
  ASSERT_NE(earlier.find(iraPlace(*run)), nullptr);
  EXPECT_DOUBLE_EQ(*earlier.find(k401Place), 300);
  EXPECT_DOUBLE_EQ(*earlier.find(iraPlace(*run)), 530);
  EXPECT_EQ(later.find(k401Place), nullptr);
  ASSERT_NE(later.find(iraPlace(*run)), nullptr);
  EXPECT_DOUBLE_EQ(*later.find(iraPlace(*run)), 530);
}

struct FirstYearCase {
  const char* name;
  std::vector<int64_t> birthYears;
  Type type = Type::traditionalIRA;
  std::string countryCode = "USA";
  std::optional<int64_t> firstYear;
};

TEST(RequiredMinimumDistributionsTest, TheFirstYearIsTheEarliestBirthYearPlusItsStartAge) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  const FirstYearCase cases[] = {
      {.name = "born 1951", .birthYears = {1951}, .firstYear = 2024},
      {.name = "born 1959", .birthYears = {1959}, .firstYear = 2032},
      {.name = "born 1960", .birthYears = {1960}, .firstYear = 2035},
      {.name = "the earlier of two members", .birthYears = {1962, 1955}, .firstYear = 2028},
      {.name = "457(b)", .birthYears = {1951}, .type = Type::traditional457b, .firstYear = 2024},
      {.name = "Roth IRA only", .birthYears = {1951}, .type = Type::rothIRA},
      {.name = "lower-case country", .birthYears = {1951}, .countryCode = " usa ", .firstYear = 2024},
      {.name = "outside the United States", .birthYears = {1951}, .countryCode = "CA"},
      {.name = "no members", .birthYears = {}},
  };
  for (const FirstYearCase& c : cases) {
    SCOPED_TRACE(c.name);
    UserAccountContext users{.countryCode = c.countryCode};
    for (const int64_t birthYear : c.birthYears) {
      users.users.push_back({.id = "u" + std::to_string(birthYear), .birthYear = birthYear});
    }
    EXPECT_EQ(firstPotentialRmdYear(*runnerWith({ira(c.type, 530, {})}, users, packs.path())), c.firstYear);
  }

  const UserAccountContext born1951{.users = {{.id = "u", .birthYear = 1951}}};
  EXPECT_EQ(firstPotentialRmdYear(*runnerWith({ira(Type::traditionalIRA, 530)}, std::nullopt, packs.path())),
            std::nullopt);
  UsCalculatorFixture withoutRule(Packs{federalPackJson(2025)});
  EXPECT_EQ(firstPotentialRmdYear(*runnerWith({ira(Type::traditionalIRA, 530)}, born1951, withoutRule.path())),
            std::nullopt);
}

// A run from 2025 to 2027 with no growth, no interest and ample cash for the tax: every change
// of the IRA is a distribution.
double iraAfterRun(int64_t birthYear, const std::string& packFolder, int64_t* rmdEvents = nullptr,
                   std::vector<double>* rmdIncome = nullptr) {
  const CurrentFinancialState state =
      CurrentFinancialState::empty(testRunStart)
          .copyWith(
              {.cashAccounts = std::vector<SavingAccountPtr>{cashAccount("bank", 100000)},
               .investmentAccounts = std::vector<InvestmentAccountPtr>{ira(Type::traditionalIRA, 530, {"alex"})}});
  const Json sections{{"assumptions", constantAssumptions(0.0, 0.0, 0.0)}};
  const UserAccountContext users{.users = {{.id = "alex", .birthYear = birthYear}}};
  const FinancialPlanRunner runner(planOf(2025, 2027, sections), state, PlanExecutionPrecision{}, packFolder, users);
  const auto execution = runner.createExecution({.emitSummaries = true});
  execution->processAll();
  if (rmdEvents) *rmdEvents = execution->stats().rmdEvents;
  if (rmdIncome) {
    for (const ProjectionPeriodSummary& summary : execution->summaries()) rmdIncome->push_back(summary.rmdIncome);
  }
  return entityById(execution->currentEntities(), "ira_stock_0")->value;
}

TEST(RequiredMinimumDistributionsTest, EachJanuaryDividesTheBalanceTheLastYearEndLeft) {
  UsCalculatorFixture packs(Packs{packWithRmd()});
  int64_t events = 0;
  std::vector<double> income;
  // Born 1952: 530 / 26.5 = 20 in 2025, 510 / 25.5 = 20 in 2026, 490 / 24.6 in 2027.
  const double left = iraAfterRun(1952, packs.path(), &events, &income);
  EXPECT_EQ(events, 3);
  ASSERT_EQ(income.size(), 3u);
  EXPECT_NEAR(income[0], 20, 1e-9);
  EXPECT_NEAR(income[1], 20, 1e-9);
  EXPECT_NEAR(income[2], 490 / 24.6, 1e-9);
  EXPECT_NEAR(left, 490 - 490 / 24.6, 1e-9);

  // Owing since 2013, born 1940: the first event is the run's first January 1 (at 85 the table's
  // last age, 76, gives 23.7).
  income.clear();
  iraAfterRun(1940, packs.path(), &events, &income);
  EXPECT_EQ(events, 3);
  EXPECT_NEAR(income[0], 530 / 23.7, 1e-9);

  // Born 1953: nothing before 2026, then 530 / 26.5 at 73.
  income.clear();
  iraAfterRun(1953, packs.path(), &events, &income);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(income[0], 0);
  EXPECT_NEAR(income[1], 20, 1e-9);
}

}  // namespace
}  // namespace kestrova::engine
