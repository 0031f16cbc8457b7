/*
 * Builds period summaries by hand and compares their derived totals, their JSON form and what
 * reading that JSON back yields. Most of the summary tests start from one of two builders: an
 * almost blank 2026 summary, or a filled one whose amounts are picked so that a wrongly included
 * entry shifts a total. Reading is tested in three ways: a full round trip, tolerant input that is
 * skipped or defaulted, and input that must throw. The last two tests leave the summary aside and
 * cover the metrics built from assumptions and the free function that adds up income and returns
 * from raw entities.
 */
#include "engine/results/projection_period_summary.h"

#include <memory>
#include <unordered_map>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

using Bucket = WithdrawalAccountBucket;

// The end is not given here but follows from the span: one year from 1 January 2026 is 1 January
// 2027, the value the JSON test expects.
const Period year2026(DateTime::utc(2026, 1, 1), TimeSpan::year());

// Only the period is set, so the other fields keep their defaults. It returns a fresh value, which
// lets a test change its copy without affecting another.
ProjectionPeriodSummary emptySummary() {
  return {.period = year2026};
}

// Returns the keys in the order the object iterates them. The expected lists in these tests are
// not alphabetical, so the comparisons hold only while Json keeps insertion order.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// A summary with every field set, in the shape the builder produces.
ProjectionPeriodSummary richSummary() {
  ProjectionPeriodSummary summary = emptySummary();
  summary.networthByOwner = {{"u1", 1000.0}, {"shared", 250.5}};
  summary.relativeInflationIndex = 1.03;
  summary.networthChange = 75;
  // The tax-deferred 99 must stay out of the taxable totals. If it leaked in, dividends would
  // count as 109 instead of 10.
  summary.investmentGrowthByType[EntityType::dividend] = {{Bucket::taxable, 10.0}, {Bucket::taxDeferred, 99.0}};
  summary.investmentGrowthByType[EntityType::interest] = {{Bucket::taxable, 5.0}};
  summary.investmentGrowthByType[EntityType::capitalGain] = {{Bucket::taxable, 40.0}};
  summary.cashInterestByBucket = {{Bucket::taxable, 2.0}};
  summary.bondInterestByBucket = {{Bucket::taxable, 3.0}};
  summary.bondPriceChangeByBucket = {{Bucket::taxFree, -1.5}};
  summary.unrealizedCapitalGainByBucket = {{Bucket::taxFree, -1.5}};
  summary.realizedCapitalGainByBucket = {{Bucket::taxable, 40.0}};
  summary.expensesByType = {{ExpenseType::rent, 300.0}, {ExpenseType::travel, 50.0}};
  summary.netTaxAmount = 90;
  // The cash 50 is there to be left out of investment withdrawals, which come to 100 + 5 = 105.
  summary.withdrawalsByType = {{Bucket::cash, 50.0}, {Bucket::taxable, 100.0}, {Bucket::taxFree, 5.0}};
  summary.incomeByType = {{IncomeType::salary, 1000.0}};
  // A tax key is a category plus an optional state code and an optional name. The entries cover a
  // plain category, a negative credit, a state and a named tax, since each takes a different path
  // into the totals or the JSON key.
  summary.taxesByType = {{{ProjectionTaxCategory::federalIncome}, 120.0},
                         {{ProjectionTaxCategory::withholding}, -30.0},
                         {{ProjectionTaxCategory::stateIncome, "CA"}, 12.0},
                         {{ProjectionTaxCategory::other, std::nullopt, "usa_federal_niit_2026"}, 4.0}};
  summary.federalMarginalOrdinary = 0.22;
  summary.federalMarginalLongTermCapitalGains = 0.15;
  // Equal to the derived total of income and returns, 1000 + 10 + 5 + 40, so the sample figures
  // agree with each other.
  summary.federalAgi = 1055;
  summary.federalCapitalGainOrLossReported = 40;
  summary.taxableSocialSecurity = 0;
  summary.socialSecurityTax = 0;
  summary.irmaaCharge = 12.5;
  summary.irmaaAssessmentStatus = IrmaaAssessmentStatus::charged;
  // The index passed here matches relativeInflationIndex above. Both are written to JSON, so
  // change them together to keep the sample consistent.
  summary.metrics = ProjectionPeriodMetrics::fromAssumptions(
      {FinancialAssumption::inflation(0.03), FinancialAssumption::capitalGrowthRate(0.07)}, 1.03);
  summary.rmdIncome = 200;
  summary.rothConversionIncome = 300;
  return summary;
}

// The expected values are hand sums over the filled summary. Taxes are 120 + 12 + 4 = 136, and
// expenses are 300 + 50 = 350.
TEST(ProjectionPeriodSummaryTest, TotalsLeaveOutCreditsAndCash) {
  const auto summary = richSummary();
  EXPECT_DOUBLE_EQ(summary.totalNetworth(), 1250.5);
  EXPECT_DOUBLE_EQ(summary.totalIncome(), 1000);
  EXPECT_DOUBLE_EQ(summary.totalExpenses(), 350);
  EXPECT_DOUBLE_EQ(summary.totalTaxesPaid(), 136);  // the -30 withholding credit is left out
  EXPECT_DOUBLE_EQ(summary.totalInvestmentWithdrawals(), 105);
  const auto growth = summary.taxableInvestmentGrowthTotalByType();
  // Comparing the keys as a vector checks their order as well as their presence.
  EXPECT_EQ(growth.keys(), (std::vector{EntityType::dividend, EntityType::interest, EntityType::capitalGain}));
  EXPECT_DOUBLE_EQ(growth.at(EntityType::dividend), 10);
  EXPECT_EQ(summary.toString(), "ProjectionPeriodSummary(period: 2026, networth: $1250.50, change: $75.00)");
}

// The total is income plus taxable dividends and interest plus one gain figure. That figure is the
// reported gain when it is set, otherwise the realized taxable gain.
TEST(ProjectionPeriodSummaryTest, ReportedCapitalGainReplacesRealizedGains) {
  auto summary = richSummary();
  // With the reported gain unset, the realized 40 is used, giving 1055.
  summary.federalCapitalGainOrLossReported.reset();
  EXPECT_DOUBLE_EQ(summary.totalIncomeAndInvestmentReturns(), 1000 + 10 + 5 + 40);
  summary.federalCapitalGainOrLossReported = 3;  // smaller than the realized 40, still wins
  EXPECT_DOUBLE_EQ(summary.totalIncomeAndInvestmentReturns(), 1000 + 10 + 5 + 3);
  // Replaces the whole inner map, so dividends have no taxable entry at all. The missing bucket
  // must count as 0 and not fail the lookup, giving 1008.
  summary.investmentGrowthByType[EntityType::dividend] = {{Bucket::taxDeferred, 99.0}};
  EXPECT_DOUBLE_EQ(summary.totalIncomeAndInvestmentReturns(), 1000 + 0 + 5 + 3);
}

// The rate is tax paid over income and returns. With zero income it is 0 when no tax was paid and
// absent when tax was paid; negative income also gives no rate. An absent rate leaves its key out
// of taxRates instead of writing null.
TEST(ProjectionPeriodSummaryTest, EffectiveRateAndTaxRatesObject) {
  struct Case {
    double income;
    double tax;
    std::optional<double> rate;
    const char* taxRates;
  };
  const Case cases[] = {
      {0, 0, 0.0, R"({"effective":0.0})"},
      {0, 50, std::nullopt, "{}"},
      {-100, 0, std::nullopt, "{}"},
      {1000, 100, 0.1, R"({"effective":0.1})"},
  };
  for (const auto& c : cases) {
    auto summary = emptySummary();
    summary.incomeByType = {{IncomeType::pension, c.income}};
    summary.taxesByType = {{{ProjectionTaxCategory::federalIncome}, c.tax}};
    // The optionals are compared exactly, so an absent rate and a rate of 0.0 count as different
    // results.
    EXPECT_EQ(summary.effectiveTaxRate(), c.rate) << c.income << "/" << c.tax;
    EXPECT_EQ(summary.toJson()["taxRates"].dump(), c.taxRates) << c.income << "/" << c.tax;
  }
}

// Pins the exact key order of the output, so a new or moved field must be added to these lists at
// the same place.
TEST(ProjectionPeriodSummaryTest, WritesKeysInOrderAndOmitsEmptyOnes) {
  const auto rich = richSummary().toJson();
  EXPECT_EQ(keysOf(rich), (std::vector<std::string>{"period",
                                                    "networthByOwner",
                                                    "relativeInflationIndex",
                                                    "networthChange",
                                                    "investmentGrowthByType",
                                                    "cashInterestByBucket",
                                                    "bondInterestByBucket",
                                                    "bondPriceChangeByBucket",
                                                    "unrealizedCapitalGainByBucket",
                                                    "realizedCapitalGainByBucket",
                                                    "expensesByType",
                                                    "netTaxAmount",
                                                    "withdrawalsByType",
                                                    "incomeByType",
                                                    "taxesByType",
                                                    "rmdIncome",
                                                    "rothConversionIncome",
                                                    "totalIncomeAndInvestmentReturns",
                                                    "taxRates",
                                                    "federalAgi",
                                                    "federalCapitalGainOrLossReported",
                                                    "taxableSocialSecurity",
                                                    "socialSecurityTax",
                                                    "irmaaCharge",
                                                    "irmaaAssessmentStatus",
                                                    "metrics"}));
  EXPECT_EQ(rich["period"].dump(), R"({"start":"2026-01-01T00:00:00.000Z","end":"2027-01-01T00:00:00.000Z"})");
  // The state code becomes part of the key, so CA turns into stateCa, while a tax with its own
  // name uses that name as the key. The negative credit is still written, though the tax total
  // leaves it out.
  EXPECT_EQ(rich["taxesByType"].dump(),
            R"({"federalIncome":120.0,"withholding":-30.0,"stateCa":12.0,"usa_federal_niit_2026":4.0})");
  EXPECT_EQ(rich["investmentGrowthByType"]["dividend"].dump(), R"({"taxable":10.0,"taxDeferred":99.0})");
  // The effective rate is 136 / 1055: the credit is left out of the tax, and the reported gain of
  // 40 is part of the income.
  EXPECT_EQ(
      rich["taxRates"].dump(),
      R"({"effective":0.12890995260663507,"federalMarginalOrdinary":0.22,"federalMarginalLongTermCapitalGains":0.15})");
  EXPECT_EQ(rich["irmaaAssessmentStatus"], "charged");

  // Being unset decides what is dropped, not being zero: the filled summary writes
  // taxableSocialSecurity at 0. Empty maps such as networthByOwner are still written, while the
  // empty per-bucket interest and gain maps are not. taxRates stays because 0 tax on 0 income
  // gives a rate of 0.0.
  EXPECT_EQ(keysOf(emptySummary().toJson()),
            (std::vector<std::string>{"period", "networthByOwner", "relativeInflationIndex", "networthChange",
                                      "investmentGrowthByType", "expensesByType", "netTaxAmount", "withdrawalsByType",
                                      "incomeByType", "taxesByType", "totalIncomeAndInvestmentReturns", "taxRates",
                                      "metrics"}));
}

TEST(ProjectionPeriodSummaryTest, KeysRenderingAlikeKeepTheFirstPlaceAndTheLastAmount) {
  auto summary = emptySummary();
  summary.taxesByType = {{{ProjectionTaxCategory::federalIncome}, 1.0},
                         {{ProjectionTaxCategory::medicare}, 2.0},
                         {{ProjectionTaxCategory::other, std::nullopt, "federalIncome"}, 3.0}};
  EXPECT_EQ(summary.toJson()["taxesByType"].dump(), R"({"federalIncome":3.0,"medicare":2.0})");
}

TEST(ProjectionPeriodSummaryTest, RoundTripsThroughJson) {
  const auto original = richSummary();
  const auto read = ProjectionPeriodSummary::fromJson(original.toJson());
  // Equal JSON alone could hide a field that is read wrongly but written alike, so the checks
  // below look at the fields themselves.
  EXPECT_EQ(read.toJson(), original.toJson());
  EXPECT_EQ(read.period.timeSpan, TimeSpan::year());
  EXPECT_EQ(read.period.end, original.period.end);
  EXPECT_EQ(read.taxesByType.keys(), original.taxesByType.keys());
  EXPECT_EQ(read.irmaaAssessmentStatus, IrmaaAssessmentStatus::charged);

  // Empty bucket maps are not written and read back empty.
  const auto empty = ProjectionPeriodSummary::fromJson(emptySummary().toJson());
  EXPECT_TRUE(empty.cashInterestByBucket.empty());
  EXPECT_TRUE(empty.realizedCapitalGainByBucket.empty());
  EXPECT_EQ(empty.toJson(), emptySummary().toJson());
}

// The JSON holds only start and end, so the span is worked out from the two dates. Whole calendar
// units such as a year, quarter or month are recognised first, and other gaps become a count of
// days. Equal dates give one day, so a period read back is not empty and its end moves to 2 May.
TEST(ProjectionPeriodSummaryTest, ReadingInfersThePeriodSpan) {
  struct Case {
    Json start, end;
    TimeSpan span;
    DateTime readEnd;
  };
  const Case cases[] = {
      {"2026-01-01T00:00:00.000Z", "2027-01-01T00:00:00.000Z", TimeSpan::year(), DateTime::utc(2027, 1, 1)},
      {"2026-04-01T00:00:00.000Z", "2026-07-01T00:00:00.000Z", TimeSpan::quarter(), DateTime::utc(2026, 7, 1)},
      {"2026-05-01T00:00:00.000Z", "2026-06-01T00:00:00.000Z", TimeSpan::month(), DateTime::utc(2026, 6, 1)},
      {"2026-05-01T00:00:00.000Z", "2026-05-11T00:00:00.000Z", {TimeUnit::day, 10}, DateTime::utc(2026, 5, 11)},
      {"2026-05-01T00:00:00.000Z", "2026-05-01T00:00:00.000Z", {TimeUnit::day, 1}, DateTime::utc(2026, 5, 2)},
      // No span ends at noon: 365 whole days, and the end is recomputed to midnight.
      {"2026-01-01T00:00:00.000Z", "2027-01-01T12:00:00.000Z", {TimeUnit::day, 365}, DateTime::utc(2027, 1, 1)},
  };
  for (const auto& c : cases) {
    const auto read = ProjectionPeriodSummary::fromJson({{"period", {{"start", c.start}, {"end", c.end}}}});
    EXPECT_EQ(read.period.timeSpan, c.span) << c.start << " " << c.end;
    EXPECT_EQ(read.period.end, c.readEnd) << c.start << " " << c.end;
  }
  // Numbers are milliseconds in local time; a missing date is the epoch.
  const auto numeric = ProjectionPeriodSummary::fromJson({{"period", {{"start", 0}}}});
  EXPECT_EQ(numeric.period.start, DateTime::fromMillisecondsSinceEpoch(0, false));
  EXPECT_EQ(numeric.period.timeSpan, (TimeSpan{TimeUnit::day, 1}));
}

// Non-numeric amounts are dropped before their key is looked up, so the unknown names groceries,
// nowhere and local do no harm here. With a number, groceries throws, as the next test shows.
TEST(ProjectionPeriodSummaryTest, ReadingSkipsNonNumbersAndFillsDefaults) {
  const Json json = {
      {"networthByOwner", {{"u1", 5}, {"u2", "x"}}},
      {"expensesByType", {{"rent", 300}, {"groceries", "not a number"}}},
      {"investmentGrowthByType", {{"dividend", 7}, {"interest", {{"taxable", 2.5}, {"nowhere", "x"}}}}},
      {"taxesByType", {{"stateCa", 3}, {"other", 1}, {"local", "x"}}},
      {"taxRates", {{"effective", 9}, {"federalMarginalOrdinary", 0.24}}},
      {"totalIncomeAndInvestmentReturns", 12345},
      {"irmaaAssessmentStatus", "unheard of"},
      {"metrics", {{"relativeInflationIndex", 1.5}, {"additionalAssumptions", Json::array()}}},
      {"cashInterestByBucket", Json::array()},
  };
  const auto read = ProjectionPeriodSummary::fromJson(json);
  EXPECT_EQ(read.networthByOwner.keys(), std::vector<std::string>{"u1"});
  EXPECT_EQ(read.expensesByType.keys(), std::vector{ExpenseType::rent});
  // An outer growth key is kept even when its value is not an object; it just gets an empty bucket
  // map.
  EXPECT_TRUE(read.investmentGrowthByType.at(EntityType::dividend).empty());
  EXPECT_DOUBLE_EQ(read.investmentGrowthByType.at(EntityType::interest).at(Bucket::taxable), 2.5);
  // stateCa is parsed back into the state category with code CA. The plain key other keeps its own
  // text as the name, so it can be written out again unchanged.
  EXPECT_EQ(read.taxesByType.keys(),
            (std::vector<ProjectionTaxKey>{{ProjectionTaxCategory::stateIncome, "CA"},
                                           {ProjectionTaxCategory::other, std::nullopt, "other"}}));
  EXPECT_EQ(read.federalMarginalOrdinary, 0.24);
  EXPECT_FALSE(read.federalMarginalLongTermCapitalGains);
  EXPECT_FALSE(read.federalAgi);
  EXPECT_DOUBLE_EQ(read.relativeInflationIndex, 1.5);  // from the metrics
  EXPECT_EQ(read.metrics.additionalAssumptions, Json::object());
  EXPECT_EQ(read.irmaaAssessmentStatus, IrmaaAssessmentStatus::notEligible);
  // There is no income and no reported gain, so only the taxable interest of 2.5 counts; the 12345
  // in the input is ignored.
  EXPECT_DOUBLE_EQ(read.totalIncomeAndInvestmentReturns(), 2.5);  // derived, not read
}

TEST(ProjectionPeriodSummaryTest, ReadingFailsOnUnknownKeysAndWrongKinds) {
  // Turns the outcome into text so that one comparison checks both the error type and its message.
  // Another exception type would escape and fail the test.
  const auto message = [](const Json& json) {
    try {
      ProjectionPeriodSummary::fromJson(json);
    } catch (const ArgumentError& error) {
      return std::string("ArgumentError: ") + error.what();
    } catch (const TypeError& error) {
      return std::string("TypeError: ") + error.what();
    } catch (const FormatError& error) {
      return std::string("FormatError: ") + error.what();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message({{"expensesByType", {{"groceries", 10}}}}),
            "ArgumentError: Unknown enum value for ExpenseType: groceries");
  EXPECT_EQ(message({{"withdrawalsByType", {{"brokerage", 10}}}}),
            "ArgumentError: Unknown enum value for WithdrawalAccountBucket: brokerage");
  // Outer growth keys are looked up whatever their value.
  EXPECT_EQ(message({{"investmentGrowthByType", {{"dividends", "x"}}}}),
            "ArgumentError: Unknown enum value for EntityType: dividends");
  EXPECT_EQ(message({{"investmentGrowthByType", {{"dividend", {{"roth", 1}}}}}}),
            "ArgumentError: Unknown enum value for WithdrawalAccountBucket: roth");
  EXPECT_EQ(message({{"incomeByType", {{"wages", 1}}}}), "ArgumentError: Unknown enum value for IncomeType: wages");
  // The first ten characters are exactly the type prefix, so the wording after it is free to
  // change.
  EXPECT_EQ(message({{"networthChange", "5"}}).substr(0, 10), "TypeError:");
  EXPECT_EQ(message({{"taxRates", {{"federalMarginalOrdinary", true}}}}).substr(0, 10), "TypeError:");
  EXPECT_EQ(message({{"metrics", {{"bondYield", "x"}}}}).substr(0, 10), "TypeError:");
  // A boolean is the wrong kind for a date and gives a TypeError. A string is the right kind, so
  // text that does not parse gives a FormatError instead.
  EXPECT_EQ(message({{"period", {{"start", true}}}}).substr(0, 10), "TypeError:");
  EXPECT_EQ(message({{"period", {{"end", "next year"}}}}), "FormatError: Invalid date format: next year");
}

// The growth rate appears twice and the later 0.07 wins. The reinvest flag leaves no trace in the
// output, and rates that were not supplied are omitted from the JSON.
TEST(ProjectionPeriodMetricsTest, LaterAssumptionsReplaceEarlierOnesAndAbsentRatesStayAbsent) {
  const auto metrics = ProjectionPeriodMetrics::fromAssumptions(
      {FinancialAssumption::capitalGrowthRate(0.05), FinancialAssumption::dividendReinvestFlag(true),
       FinancialAssumption::bondInterestYield(0.02), FinancialAssumption::capitalGrowthRate(0.07)},
      1.2);
  EXPECT_EQ(metrics.capitalGrowthRate, 0.07);
  EXPECT_FALSE(metrics.inflationAnnualRate);
  EXPECT_EQ(
      metrics.toJson().dump(),
      R"({"relativeInflationIndex":1.2,"capitalGrowthRate":0.07,"bondInterestYield":0.02,"additionalAssumptions":{}})");

  // The assumptions are listed in a different order from the expected JSON, which shows that the
  // output order is fixed and does not follow the input.
  auto all = ProjectionPeriodMetrics::fromAssumptions(
      {FinancialAssumption::salaryRaiseRate(0.01), FinancialAssumption::bondYield(0.04),
       FinancialAssumption::cashInterestRate(0.03), FinancialAssumption::dividendYield(0.02),
       FinancialAssumption::inflation(0.025), FinancialAssumption::bondInterestYield(0.035),
       FinancialAssumption::capitalGrowthRate(0.06)},
      1.0);
  all.additionalAssumptions = {{"Historical Mix", "60/40"}};
  EXPECT_EQ(all.toJson().dump(),
            R"({"relativeInflationIndex":1.0,"inflationAnnualRate":0.025,"capitalGrowthRate":0.06,)"
            R"("dividendYield":0.02,"cashInterestRate":0.03,"bondYield":0.04,"bondInterestYield":0.035,)"
            R"("salaryRaiseRate":0.01,"additionalAssumptions":{"Historical Mix":"60/40"}})");
  EXPECT_EQ(ProjectionPeriodMetrics::fromJson(all.toJson()).toJson(), all.toJson());
  // An empty object reads with an index of 1.0, meaning no inflation adjustment.
  EXPECT_DOUBLE_EQ(ProjectionPeriodMetrics::fromJson(Json::object()).relativeInflationIndex, 1.0);
}

// Income and returns add up to 1000 + 20 + 3, with sale gains reported apart. The 500 dividend is
// left out because its bucket is tax-deferred, and the rent because it is an expense. The interest
// has no known bucket and still counts, so an unresolved bucket is treated as taxable.
TEST(ComputeIncomeAndInvestmentReturnsTest, CountsTaxableReturnsAndSaleGainsOnly) {
  const auto holding =
      std::make_shared<const BasicEntity>(BasicEntity::stock("ira_stock_0", "Stock", 1000, Frequency::monthly));
  const std::vector<EntityPtr> entities = {
      std::make_shared<const Income>(IncomeParams{.flow = {.id = "salary", .value = 1000}}),
      std::make_shared<const BasicEntity>(BasicEntity::dividend("brokerage_stock_0_dividend", "Dividend", 20)),
      std::make_shared<const BasicEntity>(
          BasicEntity::dividend("ira_stock_0_dividend", "Dividend", 500, Frequency::quarterly, holding)),
      std::make_shared<const BasicEntity>(BasicEntity::interest("unknown_interest", "Interest", 3)),
      std::make_shared<const BasicEntity>(
          BasicEntity::capitalGain("brokerage_stock_0_capital_gain_from_sale_1", "Gain", 40)),
      std::make_shared<const BasicEntity>(BasicEntity::capitalGain("brokerage_stock_0_capital_gain", "Gain", 70)),
      std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "rent", .value = 300}}),
  };
  const std::unordered_map<std::string, Bucket> buckets = {{"brokerage_stock_0_dividend", Bucket::taxable},
                                                           {"ira_stock_0_dividend", Bucket::taxDeferred}};
  // Looks up by entity id and returns nullopt for ids that are not listed. It holds the map by
  // reference, so the map must outlive the resolver.
  const BucketResolver resolve = [&buckets](const Entity& entity) -> std::optional<Bucket> {
    const auto it = buckets.find(entity.id);
    return it == buckets.end() ? std::nullopt : std::optional(it->second);
  };
  const auto result = computeIncomeAndInvestmentReturns(entities, resolve);
  EXPECT_DOUBLE_EQ(result.incomeAndReturns, 1000 + 20 + 3);
  EXPECT_DOUBLE_EQ(result.realizedTaxableGains, 40);
}

}  // namespace
}  // namespace kestrova::engine
