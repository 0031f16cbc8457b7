/*
 * Runs the service against rule packs written to a fixture's folder and checks totals, errors and
 * warnings; the last tests check only the JSON and text forms. Small helpers build the request, so
 * a case states just what differs from a single filer living in the United States. Many cases rely
 * on the fixture's federal pack, under which an income of 50000 gives a tax of 10000. Reports and
 * warnings are often compared as dumped text, so key order, number format and message wording are
 * part of what is tested.
 */
#include "engine/api/tax_calculation_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;
using testing::washingtonPackJson;
using Packs = std::vector<Json>;

// Custom income counts as ordinary but not as earned income, so it leaves the earned income
// figures at 0. Cases that need wages change `incomeType` afterwards.
TaxableEntityInput customIncome(double amount) {
  return TaxableEntityInput{.kind = TaxableEntityKind::income,
                            .id = "windfall",
                            .name = "Windfall",
                            .amount = amount,
                            .incomeType = IncomeType::customIncome,
                            .sourceName = "lottery"};
}

// `includeComputedRmdAsTaxableIncome` keeps its default of true, which the request JSON test
// expects to see.
TaxCalculationRequest requestFor(TaxContext context, std::vector<TaxableEntityInput> inputs = {}) {
  return TaxCalculationRequest{.taxContext = std::move(context), .taxableEntities = std::move(inputs)};
}

// An empty year leaves the choice to the service. The default residency has no state or locality,
// so neither a state tax nor a locality warning comes into play.
TaxContext contextIn(std::optional<int64_t> year, TaxResidency residency = TaxResidency{"US"}) {
  return TaxContext(TaxFilingStatus::single, std::move(residency), year);
}

// The federal pack with its income tax filed under `idPrefix`.
Json packWithIncomeTaxPrefix(int64_t year, const std::string& idPrefix) {
  // Only the id changes, not the rate, so the tax on 50000 stays 10000 whatever the prefix.
  return federalPackJson(year, {{"expense_descriptors", {{"income_tax", {{"id_prefix", idPrefix}}}}}});
}

// Comparing the dumped text pins the order of the keys and the form of the numbers, such as
// 50000.0 for a whole amount.
TEST(TaxCalculationServiceTest, ReportJsonKeepsItsKeyOrderAndLeavesOutAbsentKeys) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  const auto report =
      TaxCalculationService::calculate(requestFor(contextIn(2025), {customIncome(50000)}), fixture.path());

  ASSERT_EQ(report.lineItems.size(), 1u);  // the computation entity is no tax line
  ASSERT_TRUE(report.lineItems[0].details);
  // The full 50000 is taxable, so nothing is deducted before the tax of 10000 is worked out.
  EXPECT_DOUBLE_EQ(report.lineItems[0].details->at("federalTaxableIncome").get<double>(), 50000);
  Json json = report.toJson();
  // The details hold the calculator's own figures. They are taken out so that the text below does
  // not depend on them.
  json["lineItems"][0].erase("details");
  // The federal item has no `jurisdictionCode` or `rawLabel`, and the report has no `warnings`:
  // absent values leave no key behind.
  EXPECT_EQ(json.dump(),
            R"({"taxYear":2025,"jurisdiction":{"countryCode":"US","storageKey":"US"},"filingStatus":"single",)"
            R"("incomeBreakdown":{"ordinaryIncome":50000.0,"earnedIncome":0.0,"earnedIncomeForSocialSecurity":0.0,)"
            R"("earnedIncomeForMedicare":0.0,"shortTermCapitalGains":0.0,"longTermCapitalGains":0.0,)"
            R"("qualifiedDividends":0.0,"qualifiedSection199aDividends":0.0,"nonQualifiedDividends":0.0,)"
            R"("taxableInterest":0.0,"incomeTypeAmounts":{"customIncome":50000.0}},)"
            R"("lineItems":[{"id":"usa_federal_income_tax_single_2025","name":"Federal income_tax 2025",)"
            R"("category":"federalIncome","amount":10000.0}],"taxesByType":{"federalIncome":10000.0},)"
            R"("totalTaxOwed":10000.0,"totalTaxOwned":{"federal":10000.0,"federalIncomeTaxOnly":10000.0,)"
            R"("state":0.0,"local":0.0},"totalTaxPaidAlready":0.0,)"
            R"("paidAlreadyBreakdown":{"withholding":0.0,"additionalPayments":0.0},"amountDue":10000.0,)"
            R"("refundDue":0.0,"amtImpact":0.0,"rmd":{"totalRequiredWithdrawal":0.0,"totalAlreadyDistributed":0.0,)"
            R"("totalRemainingShortfall":0.0,"accounts":[]}})");
}

// Files the same tax of 10000 under different ids, which shows that the id alone decides the
// category and the totals it reaches.
TEST(TaxCalculationServiceTest, EachTaxIdCountsTowardsItsTotals) {
  // Each flag says whether the 10000 must appear in that total; where it is false, the total must
  // be 0.
  const struct {
    std::string prefix;
    ProjectionTaxCategory category;
    std::optional<std::string> code;
    bool federal;
    bool federalIncome;
    bool state;
    bool local;
    bool amt;
  } cases[] = {
      {"usa_federal_income_tax", ProjectionTaxCategory::federalIncome, std::nullopt, true, true, false, false, false},
      {"usa_additional_medicare_tax", ProjectionTaxCategory::other, std::nullopt, true, true, false, false, false},
      {"usa_medicare_tax", ProjectionTaxCategory::medicare, std::nullopt, true, false, false, false, false},
      {"usa_fica_social_security", ProjectionTaxCategory::socialSecurity, std::nullopt, true, false, false, false,
       false},
      {"usa_federal_amt_adjustment", ProjectionTaxCategory::other, std::nullopt, true, true, false, false, true},
      {"usa_state_ca_income_tax", ProjectionTaxCategory::stateIncome, "CA", false, false, true, false, false},
      {"usa_local_ny_nyc_income_tax", ProjectionTaxCategory::localIncome, "NY-NYC", false, false, false, true, false},
      {"city_levy", ProjectionTaxCategory::other, std::nullopt, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    // The prefix is part of the pack, so each case needs a fixture of its own.
    UsCalculatorFixture fixture(Packs{packWithIncomeTaxPrefix(2025, c.prefix)});
    const auto report =
        TaxCalculationService::calculate(requestFor(contextIn(2025), {customIncome(50000)}), fixture.path());
    // The calculator completes the prefix with the filing status and the year, which is why the
    // service compares only the start of an id.
    const std::string id = c.prefix + "_single_2025";
    ASSERT_EQ(report.lineItems.size(), 1u);
    const TaxLineItem& item = report.lineItems[0];
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.category, c.category);
    EXPECT_EQ(item.jurisdictionCode, c.code);
    // For the category `other` the key carries the full id, so that unrelated taxes do not merge
    // into one entry. The remaining categories need no label.
    EXPECT_EQ(item.rawLabel,
              c.category == ProjectionTaxCategory::other ? std::optional<std::string>(id) : std::nullopt);
    // The total owed does not depend on the classification: `city_levy` counts here although the
    // federal, state and local totals stay at 0.
    EXPECT_EQ(report.totalTaxOwed, 10000);
    EXPECT_EQ(report.totalTaxOwned.federal, c.federal ? 10000 : 0);
    EXPECT_EQ(report.totalTaxOwned.federalIncomeTaxOnly, c.federalIncome ? 10000 : 0);
    EXPECT_EQ(report.totalTaxOwned.state, c.state ? 10000 : 0);
    EXPECT_EQ(report.totalTaxOwned.local, c.local ? 10000 : 0);
    // The AMT case also sets both federal flags, since its amount is contained in those totals.
    EXPECT_EQ(report.amtImpact, c.amt ? 10000 : 0);
    ASSERT_EQ(report.taxesByType.size(), 1u);
    // The lookup needs category, code and label together, so a key that differs in one of them
    // would not be found.
    EXPECT_EQ(report.taxesByType.at(ProjectionTaxKey{c.category, c.code, item.rawLabel}), 10000);
    EXPECT_EQ(report.amountDue, 10000);
    EXPECT_EQ(report.refundDue, 0);
  }
}

TEST(TaxCalculationServiceTest, RequestWithoutYearUsesTheCurrentLocalYear) {
  // Taken from the same clock the service reads, and before the fixture is set up, because the
  // pack has to be for this year.
  const int64_t year = DateTime::now().year();
  UsCalculatorFixture fixture(Packs{federalPackJson(year)});
  const auto report =
      TaxCalculationService::calculate(requestFor(contextIn(std::nullopt), {customIncome(50000)}), fixture.path());
  EXPECT_EQ(report.taxYear, year);
  ASSERT_EQ(report.lineItems.size(), 1u);
  EXPECT_EQ(report.lineItems[0].id, "usa_federal_income_tax_single_" + std::to_string(year));
}

// An empty list of items and an empty map of taxes are still written, while `warnings` disappears
// when there are none.
TEST(TaxCalculationServiceTest, EmptyRequestGivesAnEmptyReport) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  const Json json = TaxCalculationService::calculate(requestFor(contextIn(2025)), fixture.path()).toJson();
  EXPECT_EQ(json.at("lineItems"), Json::array());
  EXPECT_EQ(json.at("taxesByType"), Json::object());
  EXPECT_EQ(json.at("totalTaxOwed"), 0.0);
  EXPECT_EQ(json.at("amountDue"), 0.0);
  EXPECT_FALSE(json.contains("warnings"));
}

// The country is given as " ca" but the message names CA, so the residency is trimmed and put in
// upper case before a plug-in is looked up.
TEST(TaxCalculationServiceTest, ResidencyOutsideTheUnitedStatesIsUnsupported) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  try {
    TaxCalculationService::calculate(requestFor(contextIn(2025, TaxResidency{" ca"})), fixture.path());
    // Reached only when nothing was thrown. The error is caught by hand because its text is
    // checked too.
    FAIL() << "expected UnsupportedTaxJurisdictionError";
  } catch (const UnsupportedTaxJurisdictionError& error) {
    EXPECT_STREQ(error.what(), "No tax plugin registered for jurisdiction CA");
  }
}

TEST(TaxCalculationServiceTest, TraditionalIraWithoutWorkplacePlanWarnsOfUnknownCoverage) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  TaxContext context = contextIn(2025);
  // u2 shows how little is needed to prove participation: a 401(k) contribution of 1 is enough to
  // suppress the warning that u1 gets for the same IRA amount.
  context.perUserRetirementContributions = {
      {"u1", {{RetirementContributionType::traditionalIra, 3000}}},
      {"u2", {{RetirementContributionType::traditionalIra, 3000}, {RetirementContributionType::traditional401k, 1}}},
  };
  const auto report = TaxCalculationService::calculate(requestFor(context), fixture.path());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.toJson().at("warnings")[0].dump(),
            R"({"code":"ira_coverage_unknown","severity":"warning","message":"IRA workplace-plan coverage is )"
            R"(missing for u1. The deduction assumes no coverage unless contributions prove participation; provide )"
            R"(perUserRetirementEligibility to apply the correct income phaseout.","details":{"userId":"u1"}})");
}

// The first case warns, and the others each take away one condition: the year, the age, the known
// household member or the amount above the limit.
TEST(TaxCalculationServiceTest, CatchUpAboveTheBaseLimitFrom2026WarnsOfUnknownPriorYearWages) {
  // Both years get the same limit of 23500, so the 2025 case stays silent because of its year and
  // not because of a different limit. Its birth year is 1970 to keep the age at 55.
  const Json retirement = {{"retirement", {{"traditional_401k", {{"limit", 23500}}}}}};
  const struct {
    const char* name;
    int64_t year;
    int64_t birthYear;
    const char* memberId;
    double contribution;
    bool warns;
  } cases[] = {
      {"55 in 2026", 2026, 1971, "u1", 30000, true},    {"2025", 2025, 1970, "u1", 30000, false},
      {"49 in 2026", 2026, 1977, "u1", 30000, false},   {"not in the household", 2026, 1971, "u2", 30000, false},
      {"at the limit", 2026, 1971, "u1", 23500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UsCalculatorFixture fixture(Packs{federalPackJson(2025, retirement), federalPackJson(2026, retirement)});
    TaxContext context = contextIn(c.year);
    context.perUserRetirementContributions = {{"u1", {{RetirementContributionType::traditional401k, c.contribution}}}};
    // The contribution belongs to u1. When the household lists only u2, the age of u1 is unknown
    // and the check is skipped.
    context.userAccountContext = UserAccountContext{.users = {UserProfile{.id = c.memberId, .birthYear = c.birthYear}}};
    const auto report = TaxCalculationService::calculate(requestFor(context), fixture.path());
    if (!c.warns) {
      EXPECT_TRUE(report.warnings.empty());
      continue;
    }
    ASSERT_EQ(report.warnings.size(), 1u);
    // `requiredPriorYear` is the tax year less one, so 2026 asks for the wages of 2025.
    EXPECT_EQ(report.warnings[0].toJson().dump(),
              R"({"code":"roth_catch_up_wages_unknown","severity":"warning","message":"Prior-year employer FICA )"
              R"(wages are missing for u1. Mandatory Roth catch-up eligibility cannot be determined.",)"
              R"("details":{"userId":"u1","requiredPriorYear":2025}})");
  }
}

// Uses the values of the warning case above, so the check needs the limit and asks for the pack.
// The repository's error must reach the caller and not turn into a warning.
TEST(TaxCalculationServiceTest, CatchUpCheckFailsWhenTheFederalPackIsMissing) {
  UsCalculatorFixture fixture(Packs{});
  TaxContext context = contextIn(2026);
  context.perUserRetirementContributions = {{"u1", {{RetirementContributionType::traditional401k, 30000}}}};
  context.userAccountContext = UserAccountContext{.users = {UserProfile{.id = "u1", .birthYear = 1971}}};
  EXPECT_THROW(TaxCalculationService::calculate(requestFor(context), fixture.path()), MissingTaxRulePackError);
}

TEST(TaxCalculationServiceTest, LocalityOutsideTheStateOrNotListedIsReported) {
  // A locality is supported when the manifest lists it under `local_jurisdictions`. Only the last
  // case writes this manifest.
  const std::string listed =
      R"({"current_year": 2025, "jurisdictions": [{"country": "US"}], "local_jurisdictions": [)"
      R"({"country": "US", "region": "NY", "locality": "NYC", "name": "New York City", "locality_type": "City"}]})";
  // The first two cases fail on the state and the third on the missing listing. The first also
  // gives the locality as " ny-nyc", which must appear as NY-NYC in the warning.
  const struct {
    const char* name;
    TaxResidency residency;
    bool listLocality;
    std::string expected;  // the warning's JSON; empty for none
  } cases[] = {
      {"no state",
       {"US", std::nullopt, " ny-nyc"},
       false,
       R"({"code":"local_jurisdiction_state_mismatch","severity":"warning","message":"Locality NY-NYC was ignored )"
       R"(because it is not a locality of the residence state (none). No local income tax was computed.",)"
       R"("details":{"localityCode":"NY-NYC"}})"},
      {"other state",
       {"US", "CA", "NY-NYC"},
       false,
       R"({"code":"local_jurisdiction_state_mismatch","severity":"warning","message":"Locality NY-NYC was ignored )"
       R"(because it is not a locality of the residence state CA. No local income tax was computed.",)"
       R"("details":{"localityCode":"NY-NYC","stateCode":"CA"}})"},
      {"not listed",
       {"US", "NY", "NY-NYC"},
       false,
       R"({"code":"local_jurisdiction_unsupported","severity":"warning","message":"Locality NY-NYC is not a )"
       R"(supported local income tax jurisdiction. No local income tax was computed.",)"
       R"("details":{"localityCode":"NY-NYC"}})"},
      {"listed", {"US", "NY", "NY-NYC"}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
    // This entry is the only difference between the last two cases, so it alone makes the warning
    // go away.
    if (c.listLocality) fixture.writeFile("manifest.json", Json::parse(listed));
    // No income is passed, because these warnings follow from the residency and are raised even
    // when there is no tax.
    const auto report = TaxCalculationService::calculate(requestFor(contextIn(2025, c.residency)), fixture.path());
    if (c.expected.empty()) {
      EXPECT_TRUE(report.warnings.empty());
      continue;
    }
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0].toJson().dump(), c.expected);
  }
}

// Both blocks need a real state tax, since these warnings are triggered by flags in the details of
// the line item.
TEST(TaxCalculationServiceTest, StateTaxDetailsRaiseWarnings) {
  {
    SCOPED_TRACE("Washington deduction set for 2024");
    UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
    fixture.writeFile("us/state/wa/2025.json", washingtonPackJson(2025));
    const auto report = TaxCalculationService::calculate(
        requestFor(contextIn(2025, TaxResidency{"US", "WA"}), {customIncome(50000)}), fixture.path());
    // The state's 3000 is kept apart from the federal 10000, and the two add up to the 13000 owed.
    EXPECT_DOUBLE_EQ(report.totalTaxOwned.state, 3000);
    EXPECT_DOUBLE_EQ(report.totalTaxOwed, 13000);
    ASSERT_EQ(report.warnings.size(), 1u);
    // This warning is built without details, so its JSON ends after the message.
    EXPECT_EQ(report.warnings[0].toJson().dump(),
              R"({"code":"washington_deduction_projected","severity":"warning","message":"Washington )"
              R"(capital-gains deduction is projected from the latest published 2025 amount; it is not an official )"
              R"(later-year figure."})");
  }
  {
    // The tax on the wages is 50000 * 0.062 = 3100. That is below the cap of 5000 per person, so
    // the deduction applied, and reported in the warning, is the full 3100.
    SCOPED_TRACE("payroll-tax deduction of wages without an owner");
    // The wage base of 176100 lies above the wages, so all of the 50000 is subject to the tax.
    UsCalculatorFixture fixture(
        Packs{federalPackJson(2025, {{"payroll", {{"social_security", {{"rate", 0.062}, {"wage_base", 176100}}}}}})});
    fixture.writeFile(
        "us/state/co/2025.json",
        testing::statePackJson(
            "CO", 2025,
            {{"payroll_tax_deduction", {{"components", Json::array({"social_security"})}, {"cap_per_person", 5000}}},
             {"state_pipeline",
              {{"starting_base", "federal_agi"},
               {"subtractions", Json::array({{{"amount", {{"expression", {{"ref", "payroll_tax_deduction"}}}}}}})}}}}));
    TaxContext context = contextIn(2025, TaxResidency{"US", "CO"});
    // The household has a member, but the input has no field to name an owner, so the wages cannot
    // be matched to that person and the fallback is used.
    context.userAccountContext = UserAccountContext{.users = {UserProfile{.id = "a", .birthYear = 1980}}};
    TaxableEntityInput wages = customIncome(50000);
    // Salary is earned income and so bears the payroll tax. Custom income would leave nothing to
    // deduct.
    wages.incomeType = IncomeType::salary;
    const auto report = TaxCalculationService::calculate(requestFor(context, {wages}), fixture.path());
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0].toJson().dump(),
              R"({"code":"state_payroll_tax_deduction_owner_fallback","severity":"warning","message":"State )"
              R"(payroll-tax deduction for CO was computed using a conservative fallback because one or more income )"
              R"(entries lacked `ownerId`. For joint filers with two earners this typically under-applies the )"
              R"(per-person deduction cap. Set `ownerId` on each income entity to match the earning user.",)"
              R"("details":{"stateCode":"CO","lineItemId":"usa_state_co_income_tax_single_2025",)"
              R"("filingStatus":"single","payrollTaxDeductionApplied":3100.0}})");
  }
}

TEST(TaxCalculationServiceTest, WarningWithoutDetailsHasNoDetailsKey) {
  // Severity and details are left to their defaults: the severity is still written, the empty
  // details are not.
  const TaxCalculationWarning warning{.code = "c", .message = "m"};
  EXPECT_EQ(warning.toJson().dump(), R"({"code":"c","severity":"warning","message":"m"})");
  // The text form puts the type's name before the value, while the JSON form writes the value
  // alone.
  EXPECT_EQ(textForm(warning.severity), "TaxCalculationWarningSeverity.warning");
  EXPECT_EQ(textForm(TaxableEntityKind::income), "TaxableEntityKind.income");
}

TEST(TaxCalculationServiceTest, RequestJsonWritesOnlyWhatTheContextSets) {
  // Without a year the JSON has no `taxYear`, but the default inflation rate of 0.03 is written
  // even though the test does not set it.
  const TaxCalculationRequest bare = requestFor(contextIn(std::nullopt), {customIncome(1200.5)});
  EXPECT_EQ(bare.toJson().dump(),
            R"({"taxContext":{"residency":{"countryCode":"US"},"filingStatus":"single","dependentCount":0,)"
            R"("qualifyingChildDependentCount":0,"otherDependentCount":0,"additionalAdjustments":0.0,)"
            R"("taxCredits":0.0,"taxInflationRate":0.03},"taxableEntities":[{"kind":"income","id":"windfall",)"
            R"("name":"Windfall","amount":1200.5,"incomeType":"customIncome","sourceName":"lottery"}],)"
            R"("includeComputedRmdAsTaxableIncome":true})");

  // The values differ from one another so that two swapped fields would show up in the text.
  TaxContext full(TaxFilingStatus::marriedFilingJointly, TaxResidency{"US", "NY", "NY-NYC"}, 2030, 0.025);
  full.taxInflationFactor = 1.1;
  full.taxInflationBaseYear = 2026;
  full.nonQualifiedDividendEntityIds.insert("d1");
  full.section199aQualifiedDividendEntityIds.insert("d2");
  // The first region is given as "ny" and must come out as "NY", so region codes are normalised on
  // the way to the JSON.
  full.setStateAmounts({{"ny", 10}}, {{"NY", -5}}, {{"NY", 7}});
  full.perUserRetirementContributions = {{"u1", {{RetirementContributionType::traditionalIra, 100}}}};
  // The initialisers follow the order in which the struct declares its fields. The JSON has its
  // own order, with `shortTerm` before `longTerm`.
  full.capitalLossCarryforward = CapitalLossCarryforward{.longTerm = 2, .shortTerm = 1};
  full.stateCapitalLossCarryforward = StateCapitalLossCarryforward{.longTerm = 4, .regionCode = "NY", .shortTerm = 3};
  full.perUserPayrollTaxContributions = {{"u1", {{PayrollTaxContributionType::medicare, 50}}}};
  // Only the context is compared here; the other parts of the request are covered by the bare
  // request above.
  EXPECT_EQ(requestFor(full).toJson().at("taxContext").dump(),
            R"({"taxYear":2030,"residency":{"countryCode":"US","regionCode":"NY","localityCode":"NY-NYC"},)"
            R"("filingStatus":"married_filing_jointly","dependentCount":0,"qualifyingChildDependentCount":0,)"
            R"("otherDependentCount":0,"additionalAdjustments":0.0,"taxCredits":0.0,"taxInflationRate":0.025,)"
            R"("taxInflationFactor":1.1,"taxInflationBaseYear":2026,"nonQualifiedDividendEntityIds":["d1"],)"
            R"("section199aQualifiedDividendEntityIds":["d2"],"stateCapitalGainsExclusions":{"NY":10.0},)"
            R"("stateIncomeAdjustments":{"NY":-5.0},"stateItemizedDeductions":{"NY":7.0},)"
            R"("perUserRetirementContributions":{"u1":{"traditionalIra":100.0}},)"
            R"("capitalLossCarryforward":{"shortTerm":1.0,"longTerm":2.0},)"
            R"("stateCapitalLossCarryforward":{"regionCode":"NY","shortTerm":3.0,"longTerm":4.0},)"
            R"("perUserPayrollTaxContributions":{"u1":{"medicare":50.0}}})");
}

}  // namespace
}  // namespace kestrova::engine
