// Whole runs of households in the United States, taxed by small rule packs written by the tests:
// every figure below follows from the packs' brackets by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/api/finance_engine_api.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::statePackJson;
using testing::UsCalculatorFixture;
using Packs = std::vector<Json>;

const DateTime newYear2025 = DateTime::utc(2025, 1, 1);

// Nothing grows, pays interest or inflates: every change of money is a flow or a tax.
FinancialPlan stillPlan(int64_t firstYear, int64_t lastYear, Json document) {
  document["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  return testing::planOf(firstYear, lastYear, document);
}

// The sum of the period's tax lines whose key starts with `prefix`: the category's JSON name, or
// the id of a line the summary files under other.
double taxesStartingWith(const ProjectionPeriodSummary& summary, std::string_view prefix) {
  double total = 0;
  for (const auto& [key, amount] : summary.taxesByType) {
    if (key.jsonKey().starts_with(prefix)) total += amount;
  }
  return total;
}

const Json marriedBrackets =
    Json::array({{{"up_to", 10000}, {"rate", 0.1}}, {{"up_to", 40000}, {"rate", 0.2}}, {{"rate", 0.3}}});

// New York and New York City on top of the federal pack, with payroll taxes of 6.2 % and 1.45 %.
class NewYorkCityPacks {
 public:
  NewYorkCityPacks()
      : packs_(Packs{federalPackJson(2025, {{"payroll",
                                             {{"social_security", {{"rate", 0.062}, {"wage_base", 176100}}},
                                              {"medicare",
                                               {{"rate", 0.0145},
                                                {"additional_rate", 0.009},
                                                {"thresholds_by_status", {{"married_filing_jointly", 250000}}}}}}}})}) {
    packs_.writeFile("manifest.json",
                     {{"current_year", 2025},
                      {"jurisdictions", Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "NY"}}})},
                      {"local_jurisdictions", Json::array({{{"country", "US"},
                                                            {"region", "NY"},
                                                            {"locality", "NYC"},
                                                            {"name", "New York City"},
                                                            {"locality_type", "city"}}})}});
    const Json stateBrackets = Json::array({{{"up_to", 20000}, {"rate", 0.05}}, {{"rate", 0.1}}});
    packs_.writeFile(
        "us/state/ny/2025.json",
        statePackJson("NY", 2025,
                      {{"filing_statuses", {{"married_filing_jointly", {{"income_brackets", stateBrackets}}}}}}));
    const Json flatPercent = Json::array({{{"rate", 0.01}}});
    packs_.writeFile(
        "us/local/ny/nyc/2025.json",
        {{"country", "US"},
         {"region", "NY"},
         {"locality", "NYC"},
         {"jurisdiction_name", "New York City"},
         {"year", 2025},
         {"kind", "local"},
         {"local_pipeline", {{"starting_base", "earned_income"}}},
         {"filing_statuses",
          {{"single", {{"income_brackets", flatPercent}}},
           {"married_filing_jointly", {{"income_brackets", flatPercent}}}}},
         {"expense_descriptors",
          {{"income_tax", {{"label", "New York City income tax"}, {"id_prefix", "usa_local_ny_nyc_income_tax"}}}}}});
  }

  const std::string& path() const { return packs_.path(); }

 private:
  UsCalculatorFixture packs_;
};

TEST(FinanceEngineApiUsTaxTest, ACoupleInNewYorkCityPaysFederalStateLocalAndPayrollTaxOnItsSalaries) {
  const NewYorkCityPacks packs;
  const FinancialPlan plan = stillPlan(2025, 2025, Json::parse(R"({"incomes": [
    {"id": "alex-job", "name": "Alex's job", "type": "salary", "annualAmount": 30000.0, "frequency": "monthly",
     "ownerId": "alex"},
    {"id": "sam-job", "name": "Sam's job", "type": "salary", "annualAmount": 20000.0, "frequency": "monthly",
     "ownerId": "sam"}]})"));
  const char* const checking =
      R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 100000.0}]})";
  const UserAccountContext couple{.users = {{.id = "alex", .birthYear = 1980}, {.id = "sam", .birthYear = 1982}},
                                  .primaryUserId = "alex",
                                  .stateCode = "NY",
                                  .localityCode = "NY-NYC"};

  const PlanProjectionRun run =
      FinanceEngineApi::runPlan(plan, testing::stateOf(checking, newYear2025), packs.path(), couple);

  ASSERT_EQ(run.status, PlanProjectionStatus::completed);
  ASSERT_EQ(run.summaries.size(), 1u);
  const ProjectionPeriodSummary& year = run.summaries[0];
  // 50,000 of wages, filed jointly, with no deductions in any pack:
  // federal 10 % of 10,000 + 20 % of 30,000 + 30 % of 10,000 = 10,000;
  // New York 5 % of 20,000 + 10 % of 30,000 = 4,000; the city 1 % of the earned 50,000 = 500;
  // Social Security 6.2 % and Medicare 1.45 % of 50,000, both below their thresholds.
  EXPECT_NEAR(taxesStartingWith(year, "federalIncome"), 10000, 1e-6);
  EXPECT_NEAR(taxesStartingWith(year, "stateNy"), 4000, 1e-6);
  EXPECT_NEAR(taxesStartingWith(year, "localNy-nyc"), 500, 1e-6);
  EXPECT_NEAR(taxesStartingWith(year, "usa_federal_social_security_tax"), 3100, 1e-6);
  EXPECT_NEAR(taxesStartingWith(year, "usa_federal_medicare_tax"), 725, 1e-6);
  EXPECT_NEAR(year.netTaxAmount, 18325, 1e-6);
  EXPECT_NEAR(run.finalNetWorth(), 100000 + 50000 - 18325, 1e-6);
}

// One member and a traditional IRA that pays a 10,000 bill in March; a non-taxable gift in June
// leaves the cash to settle the year's tax.
const char* const iraHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 0.0}],
  "investmentAccounts": [{"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 100000.0,
                          "owners": ["pat"], "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"}]})";

TEST(FinanceEngineApiUsTaxTest, ADistributionBefore59AndAHalfCarriesTheAdditionalTax) {
  const UsCalculatorFixture packs(Packs{federalPackJson(2025, {{"early_distribution_tax", {{"rate", 0.1}}}})});
  struct Case {
    const char* name;
    const char* mode;
    int64_t birthYear;
    double additionalTax;
  };
  // Federal tax on the 10,000 distributed: 10 % of 10,000 = 1,000 in every case; the additional
  // 10 % only when the distribution is early.
  const Case cases[] = {
      {"50 years old, withdrawn with the penalty", "preTaxWithPenalty", 1975, 1000},
      {"50 years old, penalty-free mode", "penaltyFree", 1975, 0},
      {"60 years old", "preTaxWithPenalty", 1965, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserAccountContext pat{.users = {{.id = "pat", .birthYear = c.birthYear}}};
    Json sections = Json::parse(R"({
      "expenses": [{"id": "roof", "name": "Roof", "type": "travel", "annualAmount": 10000.0, "frequency": "oneTime",
                    "startDate": "2025-03-01T00:00:00Z"}],
      "incomes": [{"id": "gift", "name": "Gift", "type": "inheritance", "annualAmount": 20000.0,
                   "frequency": "oneTime", "startDate": "2025-06-01T00:00:00Z"}]})");
    sections["expensePolicy"] = {{"earlyRetirementWithdrawalMode", c.mode}};

    const PlanProjectionRun run = FinanceEngineApi::runPlan(
        stillPlan(2025, 2025, std::move(sections)), testing::stateOf(iraHousehold, newYear2025), packs.path(), pat);

    ASSERT_EQ(run.status, PlanProjectionStatus::completed);
    const ProjectionPeriodSummary& year = run.summaries.at(0);
    EXPECT_NEAR(year.withdrawalsByType.at(WithdrawalAccountBucket::taxDeferred), 10000, 1e-6);
    EXPECT_NEAR(taxesStartingWith(year, "federalIncome"), 1000, 1e-6);
    EXPECT_NEAR(taxesStartingWith(year, "usa_federal_early_distribution_tax"), c.additionalTax, 1e-6);
    EXPECT_NEAR(year.netTaxAmount, 1000 + c.additionalTax, 1e-6);
  }
}

// A salary of 60,000 and 1,000 a month into a 401(k) whose limit is 9,000 a year: September's
// contribution fills the plan, the rest of the year goes to the owner's brokerage account.
TEST(FinanceEngineApiUsTaxTest, A401kContributionStopsAtThePacksLimitAndLowersTheTaxedWages) {
  const UsCalculatorFixture packs(
      Packs{federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 9000}}}}}})});
  const FinancialPlan plan = stillPlan(2025, 2025, Json::parse(R"({
    "incomes": [{"id": "job", "name": "Job", "type": "salary", "annualAmount": 60000.0, "frequency": "monthly",
                 "ownerId": "ann"}],
    "autoInvestments": [{"id": "deferral", "name": "Deferral", "strategy": "fixedAmount", "amount": 1000.0,
                         "frequency": "monthly", "sourceCashEntityId": "checking_cash",
                         "targetInvestmentAccountId": "k401"}]})"));
  const char* const accounts = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 20000.0}],
    "investmentAccounts": [
      {"id": "k401", "name": "Workplace plan", "type": "traditional401k", "balance": 1000.0, "owners": ["ann"],
       "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"},
      {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 1000.0, "owners": ["ann"],
       "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"}]})";
  const UserAccountContext ann{.users = {{.id = "ann", .birthYear = 1980}}};

  const PlanProjectionRun run =
      FinanceEngineApi::runPlan(plan, testing::stateOf(accounts, newYear2025), packs.path(), ann);

  ASSERT_EQ(run.status, PlanProjectionStatus::completed);
  ASSERT_TRUE(run.finalFinancialSnapshot);
  const auto balanceOf = [&](const std::string& id) {
    for (const auto& account : run.finalFinancialSnapshot->investmentAccounts) {
      if (account->id == id) return account->totalBalance();
    }
    ADD_FAILURE() << "no account " << id;
    return 0.0;
  };
  EXPECT_NEAR(balanceOf("k401"), 1000 + 9000, 1e-6);
  EXPECT_NEAR(balanceOf("brokerage"), 1000 + 3000, 1e-6);
  // Taxed wages 60,000 - 9,000 = 51,000: 10 % of 10,000 + 20 % of 30,000 + 30 % of 11,000.
  EXPECT_NEAR(taxesStartingWith(run.summaries.at(0), "federalIncome"), 10300, 1e-6);
}

// A traditional IRA of 530 owned by a member born in `birthYear`; nothing else earns or costs.
PlanProjectionRun minimumDistributionRun(const std::string& packFolder, int64_t birthYear, int64_t firstYear,
                                         int64_t lastYear) {
  const char* const iraOnly = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 1000.0}],
    "investmentAccounts": [{"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 530.0,
                            "owners": ["lee"], "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"}]})";
  const UserAccountContext lee{.users = {{.id = "lee", .birthYear = birthYear}}};
  return FinanceEngineApi::runPlan(stillPlan(firstYear, lastYear, Json::object()),
                                   testing::stateOf(iraOnly, DateTime::utc(firstYear, 1, 1)), packFolder, lee);
}

TEST(FinanceEngineApiUsTaxTest, MinimumDistributionsStartAtTheBirthYearsAgeAndAreTaxedAsIncome) {
  // Start at 73 for those born 1951 to 1959, at 75 from 1960; the published uniform lifetime
  // divisors of ages 72 to 76.
  const Json startAges = Json::parse(R"({"start_age_brackets": [{"born_on_or_after": 1960, "start_age": 75},
                                                                {"born_on_or_after": 1951, "start_age": 73}]})");
  const Json rmd = {
      {"categories", {{"ira_tax_deferred", startAges}}},
      {"uniform_lifetime_divisors", {{"72", 27.4}, {"73", 26.5}, {"74", 25.5}, {"75", 24.6}, {"76", 23.7}}}};
  const UsCalculatorFixture packs(Packs{federalPackJson(2025, {{"rmd", rmd}})});
  struct Case {
    const char* name;
    int64_t birthYear;
    int64_t firstYear;
    int64_t lastYear;
    // Per year of the run.
    std::vector<double> distributions;
  };
  const Case cases[] = {
      // 72 in 2031, 73 in 2032: 530 / 26.5 = 20.
      {"born 1959", 1959, 2031, 2032, {0, 20}},
      // 73 in 2033 and 74 in 2034 owe nothing; 75 in 2035: 530 / 24.6.
      {"born 1960", 1960, 2033, 2035, {0, 0, 530 / 24.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanProjectionRun run = minimumDistributionRun(packs.path(), c.birthYear, c.firstYear, c.lastYear);
    ASSERT_EQ(run.status, PlanProjectionStatus::completed);
    ASSERT_EQ(run.summaries.size(), c.distributions.size());
    for (size_t i = 0; i < c.distributions.size(); ++i) {
      SCOPED_TRACE(c.firstYear + static_cast<int64_t>(i));
      const ProjectionPeriodSummary& year = run.summaries[i];
      EXPECT_NEAR(year.rmdIncome, c.distributions[i], 1e-9);
      EXPECT_NEAR(year.totalIncome(), c.distributions[i], 1e-9);
      // The only income, all in the first bracket.
      EXPECT_NEAR(taxesStartingWith(year, "federalIncome"), 0.1 * c.distributions[i], 1e-9);
    }
  }
}

const char* const salaryOf30000 = R"({"incomes": [{"id": "job", "name": "Job", "type": "salary",
                                                   "annualAmount": 30000.0, "frequency": "monthly"}]})";

TEST(FinanceEngineApiUsTaxTest, AStateWithoutPacksFailsTheRunWithTheRepositorysError) {
  const UsCalculatorFixture packs(Packs{federalPackJson(2025)});
  const FinancialPlan plan = stillPlan(2025, 2025, Json::parse(salaryOf30000));
  const CurrentFinancialState state = testing::stateOf(testing::checkingOnly, newYear2025);
  const auto household = [](const char* stateCode) {
    return UserAccountContext{.users = {{.id = "ann", .birthYear = 1980}}, .stateCode = stateCode};
  };

  EXPECT_THAT([&] { FinanceEngineApi::runPlan(plan, state, packs.path(), household("OR")); },
              ::testing::ThrowsMessage<MissingTaxRulePackError>(
                  ::testing::StrEq("No tax rule packs found for US-OR at " + packs.path() + "/us/state/or")));
  // No plug-in takes a region that is not two letters; the key keeps the household's country code.
  EXPECT_THAT([&] { FinanceEngineApi::runPlan(plan, state, packs.path(), household("ORE")); },
              ::testing::ThrowsMessage<UnsupportedTaxJurisdictionError>(
                  ::testing::StrEq("No tax plugin registered for jurisdiction USA-ORE")));
}

TEST(FinanceEngineApiUsTaxTest, HouseholdsOutsideTheUnitedStatesAreTaxedFlat) {
  const UsCalculatorFixture packs(Packs{federalPackJson(2025)});
  const FinancialPlan plan = stillPlan(2025, 2025, Json::parse(salaryOf30000));
  const CurrentFinancialState state = testing::stateOf(testing::checkingOnly, newYear2025);
  struct Case {
    const char* countryCode;
    double tax;
  };
  // The brackets: 10 % of 10,000 + 20 % of 20,000 = 5,000; flat: 10 % of 30,000 = 3,000.
  for (const Case& c : {Case{"usa", 5000}, Case{"CAN", 3000}, Case{"US", 3000}}) {
    SCOPED_TRACE(c.countryCode);
    const UserAccountContext household{.users = {{.id = "ann", .birthYear = 1980}}, .countryCode = c.countryCode};
    const PlanProjectionRun run = FinanceEngineApi::runPlan(plan, state, packs.path(), household);
    ASSERT_EQ(run.status, PlanProjectionStatus::completed);
    EXPECT_NEAR(run.summaries.at(0).netTaxAmount, c.tax, 1e-6);
  }
}

// A pension that just pays the living costs and a brokerage account holding mostly gains. The
// first year's tax is more than the cash left, so its settlement sells holdings whose gains raise
// the tax it must cover, over several rounds; later years sell with gains as well.
const char* const gainsHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 300000.0,
                          "costBasis": 60000.0, "owners": ["ann"], "allocation": {"stock": 0.8, "bond": 0.2},
                          "defaultFrequency": "quarterly"}]})";
const char* const pensionAndLiving = R"({
  "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 36000.0, "frequency": "monthly"},
              {"id": "annuity", "name": "Annuity", "type": "pension", "annualAmount": 6000.0, "frequency": "quarterly"}],
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 36000.0, "frequency": "monthly"},
               {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 6000.0, "frequency": "quarterly"}]})";

TEST(FinanceEngineApiUsTaxTest, BatchRunsSettleTheTaxOfDetailRuns) {
  const UsCalculatorFixture packs(Packs{federalPackJson(2025)});
  const UserAccountContext ann{.users = {{.id = "ann", .birthYear = 1960}}};
  Json sections = Json::parse(pensionAndLiving);
  sections["assumptions"] = testing::constantAssumptions(0.02, 0.06, 0.01);
  const FinancialPlan plan = testing::planOf(2030, 2034, sections);
  for (const DateTime& today : {DateTime::utc(2030, 1, 1), DateTime::utc(2030, 6, 15)}) {
    SCOPED_TRACE(today.toIso8601String());
    const CurrentFinancialState state = testing::stateOf(gainsHousehold, today);
    const PlanProjectionRun detail = FinanceEngineApi::runPlan(plan, state, packs.path(), ann);
    const PlanProjectionRun batch = FinanceEngineApi::runPlan(plan, state, packs.path(), ann, {.batchMode = true});

    ASSERT_EQ(detail.status, PlanProjectionStatus::completed);
    ASSERT_EQ(detail.summaries.size(), 5u);
    for (const ProjectionPeriodSummary& year : detail.summaries) {
      EXPECT_GT(taxesStartingWith(year, "federal"), 6000);
      EXPECT_GT(year.realizedCapitalGainByBucket.at(WithdrawalAccountBucket::taxable), 1000);
    }
    EXPECT_EQ(batch.status, detail.status);
    EXPECT_NEAR(batch.terminalNetWorth, detail.terminalNetWorth, 0.01);
    EXPECT_NEAR(batch.terminalNetWorthInflationAdjusted, detail.terminalNetWorthInflationAdjusted, 0.01);
  }
}

}  // namespace
}  // namespace kestrova::engine
