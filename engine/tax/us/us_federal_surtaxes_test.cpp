/*
 * Checks the federal amounts that come on top of the plain income tax against figures worked out
 * by hand: the Medicare surcharge, net investment income tax, alternative minimum tax and the
 * taxable share of Social Security benefits. A fixture writes one rule pack to a folder, builds a
 * calculator on it and hands out the context and pack, which the tests mostly pass straight to the
 * surtax functions. The final test instead runs the whole calculator and looks its expenses up by
 * id. Surcharge results are references kept in a cache that the test owns, so that cache has to
 * outlive them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_federal_income_tax.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_tax_expense_details.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

// Tied to the literal 2025 in the pack's JSON and in the file name `writePack` uses, so the three
// have to change together. With a look-back of two years, a matching look-back income is one of
// 2023.
constexpr int64_t kYear = 2025;

// Filing-status rules and descriptors every pack below shares.
const std::string kPackHead = R"({
  "country": "US", "jurisdiction_name": "United States", "year": 2025, "kind": "federal",
  "filing_statuses": {"single": {
    "standard_deduction": 10000,
    "income_brackets": [{"rate": 0.1, "up_to": 100000}, {"rate": 0.3}],
    "preferential_income_brackets": [{"rate": 0, "up_to": 50000}, {"rate": 0.15, "up_to": 500000}, {"rate": 0.2}]
  }},
  "expense_descriptors": {
    "income_tax": {"label": "Federal income tax", "id_prefix": "usa_federal_income_tax"},
    "niit": {"label": "Net investment income tax", "id_prefix": "usa_federal_niit"},
    "irmaa": {"label": "Medicare IRMAA", "id_prefix": "usa_federal_irmaa"},
    "alternative_minimum_tax": {"label": "Alternative minimum tax", "id_prefix": "usa_federal_amt"}
  })";

// The Social Security tiers (25,000 and 34,000 single; 50 % and 85 %) of IRS Publication 915 and
// the 3.8 % rate of the net investment income tax (IRC section 1411). The other thresholds,
// exemptions and brackets are the test's own.
const std::string kSurtaxRules = R"(,
  "amt": {
    "exemption_amounts_by_status": {"single": 80000},
    "exemption_phaseout_thresholds_by_status": {"single": 500000},
    "income_brackets": [{"rate": 0.26, "up_to": 200000}, {"rate": 0.28}]
  },
  "niit": {"rate": 0.038, "thresholds_by_status": {"single": 250000}},
  "social_security_taxability": {
    "tier1_thresholds_by_status": {"single": 25000}, "tier2_thresholds_by_status": {"single": 34000},
    "tier1_inclusion_rate": 0.5, "tier2_inclusion_rate": 0.85
  },
  "irmaa": {"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {"single": [
    {"magi_up_to": 100000, "part_b_annual": 0, "part_d_annual": 0},
    {"part_b_annual": 1000, "part_d_annual": 200}
  ]}})";

// Only year and month of birth are given, so Medicare coverage can be counted in whole months and
// no test depends on a day.
UserProfile member(const std::string& id, int64_t birthYear, int64_t birthMonth) {
  return UserProfile{.id = id, .name = std::nullopt, .birthYear = birthYear, .birthMonth = birthMonth};
}

// A calculator for 2025 on a folder holding one federal pack.
class Surtaxes {
 public:
  // `rules` is pasted behind the shared head of the pack, which leaves its JSON object open, so
  // rule text has to start with a comma. A `status` other than single finds no threshold,
  // exemption or bracket in `kSurtaxRules`, which is how the tests reach the paths for a status
  // the rules don't list.
  explicit Surtaxes(const std::string& rules = kSurtaxRules, std::vector<UserProfile> users = {},
                    std::optional<IrmaaLookback> lookback = std::nullopt,
                    TaxFilingStatus status = TaxFilingStatus::single)
      : calculator_(makeContext(std::move(users), lookback, status), TaxRulePackRepository(writePack(rules))) {}

  const UsTaxRulePackCalculator& calculator() const { return calculator_; }
  const TaxContext& context() const { return calculator_.context(); }
  TaxFilingStatus status() const { return context().filingStatus; }
  const TaxRulePack& pack() const { return *calculator_.rulePackForYear(kYear); }
  UsTaxYear taxYear() const { return UsTaxYear::of(context(), calculator_.rulePackForYear(kYear), kYear); }

 private:
  static TaxContext makeContext(std::vector<UserProfile> users, std::optional<IrmaaLookback> lookback,
                                TaxFilingStatus status) {
    TaxContext context(status, TaxResidency{.countryCode = "US"}, kYear);
    // Without users the context keeps no household at all, rather than one with an empty member
    // list; the coverage test relies on this for its "no household" case.
    if (!users.empty()) context.userAccountContext = UserAccountContext{.users = std::move(users)};
    context.irmaaLookback = lookback;
    return context;
  }
  // Supplies the brace that closes the object opened in `kPackHead`, then returns the folder's
  // path for the repository. It runs inside the initializer of `calculator_`, so it may use
  // `folder_` but nothing declared after it.
  std::string writePack(const std::string& rules) {
    folder_.writeFile("us/federal/2025.json", kPackHead + rules + "}");
    return folder_.path();
  }

  TempRulePackFolder folder_;  // declared first: written before the calculator reads it
  UsTaxRulePackCalculator calculator_;
};

UsaIncomeBreakdownPtr breakdownOf(UsaIncomeTotals totals) {
  return UsaIncomeBreakdown::fromTotals(totals);
}

// Ordinary income in a breakdown already contains the benefits, so they are added here and also
// recorded under their own income type. `withBenefits(30000, 20000)` thus has 50,000 of ordinary
// income, from which the inclusion rule takes the 20,000 out again before adding half of it.
UsaIncomeBreakdownPtr withBenefits(double otherOrdinaryIncome, double benefits) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = otherOrdinaryIncome + benefits;
  totals.incomeTypeAmounts.insertOrAssign(IncomeType::socialSecurity, benefits);
  return breakdownOf(totals);
}

struct EmittedExpense {
  std::string component;
  double amount = 0;
  Json details;
};

// Gives an empty list when no tax is due, so a test can tell "no tax" from a tax of zero. The
// details carry a taxable amount and a rate but the amount owed is multiplied out here.
std::vector<EmittedExpense> niitOf(const Surtaxes& surtaxes, const UsaIncomeBreakdown& breakdown,
                                   const FederalTaxComputation& computation) {
  std::vector<EmittedExpense> emitted;
  if (const auto niit = netInvestmentIncomeTax(surtaxes.status(), breakdown, computation, surtaxes.pack())) {
    emitted.push_back({"niit", niit->taxableAmount * niit->rate, usTaxExpenseNotes(surtaxes.pack(), *niit)});
  }
  return emitted;
}

// Returns a pointer to an entity that the list holds, so it must not be used after the list is
// gone. Null also stands for an id that was not emitted, which the calculator test uses to show
// that no alternative minimum tax arose.
const Expense* expenseWithId(const std::vector<EntityPtr>& entities, const std::string& id) {
  for (const auto& entity : entities) {
    if (entity->id == id) return dynCast<Expense>(entity.get());
  }
  return nullptr;
}

// The month of the birthday itself counts. Ann, born in March 1960, reaches 65 in March 2025 and
// is covered from March to December, 10 months; Cy, born in January 1961, has none in 2025 and the
// full 12 in 2026.
TEST(UsFederalSurtaxesTest, CoverageStartsTheMonthAfterTheEligibilityBirthday) {
  const Surtaxes surtaxes(kSurtaxRules, {member("ann", 1960, 3), member("bob", 1955, 12), member("cy", 1961, 1)});
  struct Case {
    int64_t year;
    int64_t ann, bob, cy;
  };
  const auto& household = surtaxes.context().userAccountContext;
  IrmaaCache cache;
  for (const Case& c : {Case{2024, 0, 12, 0}, Case{2025, 10, 12, 0}, Case{2026, 12, 12, 12}}) {
    const IrmaaCoverage& coverage = irmaaCoverage(household, c.year, 65, cache);
    EXPECT_EQ(coverage.monthsByUser.at("ann"), c.ann) << c.year;
    EXPECT_EQ(coverage.monthsByUser.at("bob"), c.bob) << c.year;
    EXPECT_EQ(coverage.monthsByUser.at("cy"), c.cy) << c.year;
    EXPECT_EQ(coverage.totalCoveredMonths(), c.ann + c.bob + c.cy) << c.year;
  }
  // Cached per year and age.
  EXPECT_EQ(&irmaaCoverage(household, 2025, 65, cache), &irmaaCoverage(household, 2025, 65, cache));
  // Bob reaches 70 in December 2025, which leaves that one month. The cache already holds 2025 at
  // age 65, so the answer also shows that the age is part of the key; keyed by year alone, it
  // would be 12.
  EXPECT_EQ(irmaaCoverage(household, 2025, 70, cache).monthsByUser.at("bob"), 1);

  // The coverage is stored in this cache and not in the temporary fixture, which lasts just until
  // the end of the statement. A missing household gives an empty month table instead of an error.
  IrmaaCache empty;
  EXPECT_TRUE(irmaaCoverage(Surtaxes().context().userAccountContext, 2025, 65, empty).monthsByUser.empty())
      << "no household";
}

TEST(UsFederalSurtaxesTest, IrmaaStatusFollowsCoverageLookbackAndBracket) {
  const std::vector<UserProfile> covered = {member("ann", 1950, 1)};
  struct Case {
    std::string name;
    std::vector<UserProfile> users;
    std::optional<IrmaaLookback> lookback;
    IrmaaAssessmentStatus status;
  };
  // The income lies over the 100,000 bound of the first bracket and the year is 2025 - 2, so a
  // covered member is charged. The other cases each change one condition: age, presence or year of
  // the look-back, income, or filing status.
  const IrmaaLookback high{.filingStatus = TaxFilingStatus::single, .magi = 250000, .year = 2023};
  const std::vector<Case> cases = {
      {"nobody covered", {member("young", 1990, 1)}, high, IrmaaAssessmentStatus::notEligible},
      {"no look-back", covered, std::nullopt, IrmaaAssessmentStatus::missingLookback},
      {"look-back three years back", covered, IrmaaLookback{TaxFilingStatus::single, 250000, 2022},
       IrmaaAssessmentStatus::missingLookback},
      {"first bracket charges nothing", covered, IrmaaLookback{TaxFilingStatus::single, 90000, 2023},
       IrmaaAssessmentStatus::belowThreshold},
      {"look-back two years back", covered, high, IrmaaAssessmentStatus::charged},
      {"status without brackets", covered, IrmaaLookback{TaxFilingStatus::headOfHousehold, 250000, 2023},
       IrmaaAssessmentStatus::belowThreshold},
  };
  for (const Case& c : cases) {
    const Surtaxes surtaxes(kSurtaxRules, c.users, c.lookback);
    IrmaaCache cache;
    const IrmaaAssessment& assessment = assessIrmaa(surtaxes.context(), surtaxes.pack(), kYear, cache);
    EXPECT_EQ(assessment.status, c.status) << c.name;
    // A charge and a positive surcharge have to go together: 90,000 falls in the first bracket,
    // whose annual amounts are zero, and so counts as below the threshold rather than as a charge
    // of nothing.
    EXPECT_EQ(assessment.annualSurcharge > 0, c.status == IrmaaAssessmentStatus::charged) << c.name;
    // Compares by the order of the enumerators: `notEligible` and `missingLookback` must stay
    // declared before `belowThreshold`, and `charged` after it. The look-back year is reported as
    // soon as a usable look-back was found, even if nothing is charged.
    EXPECT_EQ(assessment.magiYear.has_value(), c.status >= IrmaaAssessmentStatus::belowThreshold) << c.name;
    EXPECT_EQ(assessment.jurisdiction.has_value(), c.status == IrmaaAssessmentStatus::charged) << c.name;
  }

  const Surtaxes withoutRule("", covered, high);
  IrmaaCache cache;
  // Ann is old enough for coverage, but without a rule there is no eligibility age to count months
  // from. The result still has a coverage to point at, an empty one, so the notes can be written
  // without a special case.
  const IrmaaAssessment& none = assessIrmaa(withoutRule.context(), withoutRule.pack(), kYear, cache);
  EXPECT_EQ(none.status, IrmaaAssessmentStatus::notEligible);
  EXPECT_TRUE(none.coverage->monthsByUser.empty());
  EXPECT_EQ(usTaxExpenseNotes(withoutRule.pack(), none).dump(),
            R"({"coveredMonthsByUser":{},"totalCoveredMonths":0,"coverageAssumed":true})");
}

TEST(UsFederalSurtaxesTest, SurchargeIsPerEnrolleeTimesCoveredMonths) {
  // Covered 12 and 6 months: 1,200 a year for 18 months.
  const Surtaxes single(kSurtaxRules, {member("ann", 1959, 5), member("bob", 1960, 7)},
                        IrmaaLookback{TaxFilingStatus::single, 250000, 2023});
  IrmaaCache cache;
  const IrmaaAssessment& assessment = assessIrmaa(single.context(), single.pack(), kYear, cache);
  EXPECT_EQ(assessment.status, IrmaaAssessmentStatus::charged);
  // 250,000 falls in the open last bracket, 1,000 + 200 = 1,200 a year for one enrollee. Ann
  // turned 65 in 2024 and has 12 months, Bob turns 65 in July and has 6, so 1,200 × 18 / 12 =
  // 1,800.
  EXPECT_EQ(assessment.annualSurcharge, 1800.0);
  EXPECT_EQ(assessment.totalCoveredMonths, 18);
  // Compares the whole text, so the order of the keys and the way numbers are written are fixed
  // too: amounts are doubles with a decimal point, while years and months are integers.
  EXPECT_EQ(usTaxExpenseNotes(single.pack(), assessment).dump(),
            R"({"jurisdiction":"United States","magi":250000.0,"magiYear":2023,"historicalFilingStatus":"single",)"
            R"("lookbackYears":2,"eligibilityAge":65,"annualSurchargePerEnrollee":1200.0,)"
            R"("partBAnnualPerEnrollee":1000.0,"partDAnnualPerEnrollee":200.0,)"
            R"("coveredMonthsByUser":{"ann":12,"bob":6},"totalCoveredMonths":18,"coverageAssumed":true})");
  EXPECT_EQ(&assessIrmaa(single.context(), single.pack(), kYear, cache), &assessment) << "cached per year";
}

// Each year's assessment details its own year's coverage, also once a later year's is kept beside
// it. The months as in CoverageStartsTheMonthAfterTheEligibilityBirthday.
TEST(UsFederalSurtaxesTest, EachYearsAssessmentDetailsItsOwnCoverage) {
  const Surtaxes surtaxes(kSurtaxRules, {member("ann", 1960, 3), member("cy", 1961, 1)});
  IrmaaCache cache;
  // No look-back income is set, so nothing can be charged, yet the months are still detailed. This
  // reference is read only after the 2026 assessment has been added to the same cache, so adding a
  // year must not move or overwrite an earlier one.
  const IrmaaAssessment& first = assessIrmaa(surtaxes.context(), surtaxes.pack(), 2025, cache);
  const IrmaaAssessment& second = assessIrmaa(surtaxes.context(), surtaxes.pack(), 2026, cache);
  struct Case {
    const IrmaaAssessment* assessment;
    std::string months;
    int64_t total;
  };
  for (const Case& c : {Case{&first, R"({"ann":10,"cy":0})", 10}, Case{&second, R"({"ann":12,"cy":12})", 24}}) {
    const Json details = usTaxExpenseNotes(surtaxes.pack(), *c.assessment);
    EXPECT_EQ(details["coveredMonthsByUser"].dump(), c.months) << c.total;
    EXPECT_EQ(details["totalCoveredMonths"], c.total);
  }
}

// Caches of one household's contexts that share their coverage each assess their own year on it,
// whichever cache kept a year's coverage first. The months as in
// CoverageStartsTheMonthAfterTheEligibilityBirthday; 1,200 a year per enrollee over the bracket.
TEST(UsFederalSurtaxesTest, CachesSharingCoverageAssessEachYearOnItsOwnMonths) {
  const std::vector<UserProfile> household = {member("ann", 1960, 3), member("cy", 1961, 1)};
  const Surtaxes first(kSurtaxRules, household, IrmaaLookback{TaxFilingStatus::single, 250000, 2023});
  // The context is still built for `kYear`; the year passed to the assessment is what counts.
  // Assessing 2026 with a two-year look-back needs income of 2024, where the first fixture needs
  // 2023.
  const Surtaxes next(kSurtaxRules, household, IrmaaLookback{TaxFilingStatus::single, 250000, 2024});
  const auto shared = std::make_shared<IrmaaCoverages>();
  IrmaaCache firstYear(shared);
  // Starts with no assessments of its own but finds the 2025 months already in the shared map, so
  // it has to arrive at the same surcharge from coverage that another cache put there.
  IrmaaCache firstYearAgain(shared);
  IrmaaCache nextYear(shared);
  struct Case {
    const Surtaxes* surtaxes;
    IrmaaCache* cache;
    int64_t year;
    int64_t months;
    double surcharge;
  };
  // 10 months: 1,200 × 10 / 12; 24 months: 1,200 × 24 / 12.
  const std::vector<Case> cases = {{&first, &firstYear, 2025, 10, 1000.0},
                                   {&next, &nextYear, 2026, 24, 2400.0},
                                   {&first, &firstYearAgain, 2025, 10, 1000.0}};
  for (const Case& c : cases) {
    const IrmaaAssessment& assessment = assessIrmaa(c.surtaxes->context(), c.surtaxes->pack(), c.year, *c.cache);
    EXPECT_EQ(assessment.status, IrmaaAssessmentStatus::charged) << c.year;
    EXPECT_EQ(assessment.totalCoveredMonths, c.months) << c.year;
    EXPECT_EQ(assessment.annualSurcharge, c.surcharge) << c.year;
  }
  // Three assessments leave two entries, for 2025 and 2026 at age 65, since the second look at
  // 2025 reuses the first one's months.
  EXPECT_EQ(shared->size(), 2u) << "one coverage a year";
  // Compares pointers, not months: both caches' assessments refer to the very same entry of the
  // shared map.
  EXPECT_EQ(assessIrmaa(first.context(), first.pack(), 2025, firstYear).coverage,
            assessIrmaa(first.context(), first.pack(), 2025, firstYearAgain).coverage);
}

TEST(UsFederalSurtaxesTest, NetInvestmentIncomeTaxIsOnTheSmallerOfIncomeAndExcessMagi) {
  struct Case {
    std::string name;
    double agi;
    double interest;
    double capitalGainOrLoss;
    double fromIncomes;
    std::optional<double> tax;
  };
  // The tax is 3.8 % of the smaller of the investment income and the income above 250,000. At
  // 300,000 the excess is 50,000, so 20,000 of interest gives 760 and 80,000 gives 1,900.
  // Interest, gains and `fromIncomes` are summed first, 5,000 + 10,000 + 5,000 = 20,000; a loss is
  // deducted, and 2,000 - 3,000 leaves nothing to tax.
  const std::vector<Case> cases = {
      {"income below the excess", 300000, 20000, 0, 0, 760},
      {"excess below the income", 300000, 80000, 0, 0, 1900},
      {"gains and incomes count", 300000, 5000, 10000, 5000, 760},
      {"deducted loss leaves nothing", 300000, 2000, -3000, 0, std::nullopt},
      {"magi at the threshold", 250000, 20000, 0, 0, std::nullopt},
  };
  const Surtaxes surtaxes;
  for (const Case& c : cases) {
    UsaIncomeTotals totals;
    totals.taxableInterest = c.interest;
    totals.netInvestmentIncomeFromIncomes = c.fromIncomes;
    FederalTaxComputation computation;
    computation.federalAgi = c.agi;
    computation.federalCapitalGainOrLoss = c.capitalGainOrLoss;
    const auto emitted = niitOf(surtaxes, *breakdownOf(totals), computation);
    // Has to stop the test on a mismatch, since `emitted[0]` is read next and would be out of
    // range in an empty list.
    ASSERT_EQ(emitted.size(), c.tax ? 1u : 0u) << c.name;
    if (c.tax) {
      EXPECT_EQ(emitted[0].component, "niit") << c.name;
      EXPECT_NEAR(emitted[0].amount, *c.tax, 1e-9) << c.name;
    }
  }

  UsaIncomeTotals totals;
  totals.taxableInterest = 15000;
  totals.netInvestmentIncomeFromIncomes = 5000;
  FederalTaxComputation computation;
  computation.federalAgi = 300000;
  // The 5,000 from incomes is listed separately but is already part of the 20,000 of net
  // investment income, so the two must not be added up.
  EXPECT_EQ(niitOf(surtaxes, *breakdownOf(totals), computation)[0].details.dump(),
            R"({"jurisdiction":"United States","rate":0.038,"threshold":250000.0,"magi":300000.0,)"
            R"("magiOverThreshold":50000.0,"netInvestmentIncome":20000.0,"netInvestmentIncomeFromIncomes":5000.0,)"
            R"("taxableAmount":20000.0})");

  // No threshold for the filing status, or no rule: no tax.
  const Surtaxes headOfHousehold(kSurtaxRules, {}, std::nullopt, TaxFilingStatus::headOfHousehold);
  EXPECT_TRUE(niitOf(headOfHousehold, *breakdownOf(totals), computation).empty());
  EXPECT_TRUE(niitOf(Surtaxes(""), *breakdownOf(totals), computation).empty());
}

TEST(UsFederalSurtaxesTest, AlternativeMinimumTaxOnlyWhenAboveRegularTax) {
  const Surtaxes surtaxes;
  // The single status's rule serves the later calls as well, including the one for head of
  // household, because the pack defines filing rules for single alone. It supplies the
  // preferential brackets.
  const TaxFilingStatusRule& rule = surtaxes.pack().ruleFor(TaxFilingStatus::single);
  const auto amtOf = [&](double agi, double pool, double qbi, double regularTax, double ordinary) {
    return computeAlternativeMinimumTax(surtaxes.status(), surtaxes.pack(), rule, agi, pool, qbi, regularTax, ordinary);
  };

  // Phase-out (900,000 - 500,000) x 0.25 = 100,000 swallows the 80,000 exemption.
  const auto phasedOut = amtOf(900000, 0, 0, 100000, 890000);
  ASSERT_TRUE(phasedOut);
  // The phase-out is reported in full although it is larger than the exemption; only the remaining
  // exemption stops at zero. Otherwise the taxable amount would rise above the income of 900,000.
  EXPECT_EQ(phasedOut->exemptionPhaseout, 100000.0);
  EXPECT_EQ(phasedOut->exemptionAmount, 0.0);
  EXPECT_EQ(phasedOut->amtTaxableIncome, 900000.0);
  // 200,000 at 26 % is 52,000 and the other 700,000 at 28 % is 196,000. Less the regular tax of
  // 100,000, 148,000 is due.
  EXPECT_DOUBLE_EQ(phasedOut->tentativeMinimumTax, 52000 + 196000);
  EXPECT_DOUBLE_EQ(phasedOut->amtDue, 148000);

  // AMTI 280,000 less the exemption leaves 200,000: 150,000 ordinary at 26% and 50,000
  // preferential stacked on the regular ordinary income of 40,000 (10,000 at 0%, 40,000 at 15%).
  const auto stacked = amtOf(300000, 50000, 20000, 30000, 40000);
  ASSERT_TRUE(stacked);
  // The starting income is the AGI less the business income deduction, 300,000 - 20,000; being
  // under 500,000, it loses none of the exemption.
  EXPECT_EQ(stacked->amti, 280000.0);
  EXPECT_EQ(stacked->exemptionPhaseout, 0.0);
  EXPECT_EQ(stacked->exemptionAmount, 80000.0);
  EXPECT_EQ(stacked->amtTaxablePreferentialIncome, 50000.0);
  EXPECT_EQ(stacked->amtTaxableOrdinaryIncome, 150000.0);
  EXPECT_DOUBLE_EQ(stacked->ordinaryAmtTax, 39000);
  // The 0 % bracket ends at 50,000 and the regular ordinary income fills 40,000 of it, so 10,000
  // of the pool is free of tax and 40,000 is taxed at 15 %. Stacking on the 150,000 of AMT
  // ordinary income instead would tax the whole pool.
  EXPECT_DOUBLE_EQ(stacked->preferentialAmtTax, 6000);
  EXPECT_DOUBLE_EQ(stacked->tentativeMinimumTax, 45000);
  EXPECT_DOUBLE_EQ(stacked->amtDue, 15000);

  // Stacked on a higher regular ordinary income the preferential part is taxed at 15%; the
  // tentative tax stays the smaller of that split and the AMT brackets on the whole 200,000.
  const auto capped = amtOf(300000, 50000, 20000, 30000, 400000);
  ASSERT_TRUE(capped);
  // 400,000 + 50,000 stays within the 15 % bracket up to 500,000, so the pool costs 7,500. The
  // split comes to 46,500, below the 52,000 that the AMT brackets would take from the whole
  // 200,000.
  EXPECT_DOUBLE_EQ(capped->tentativeMinimumTax, 39000 + 7500);
  EXPECT_LE(capped->tentativeMinimumTax, 200000 * 0.26);

  // At a regular tax of exactly 45,000 there is no computation at all, not one with zero due, so
  // callers can take its presence to mean that tax is owed.
  EXPECT_FALSE(amtOf(300000, 50000, 20000, 45000, 40000)) << "tentative tax equal to the regular tax";
  EXPECT_FALSE(amtOf(300000, 50000, 20000, 60000, 40000)) << "tentative tax below the regular tax";
  const Surtaxes withoutRule("");
  EXPECT_FALSE(computeAlternativeMinimumTax(withoutRule.status(), withoutRule.pack(), rule, 900000, 0, 0, 0, 0));

  const Surtaxes headOfHousehold(kSurtaxRules, {}, std::nullopt, TaxFilingStatus::headOfHousehold);
  try {
    computeAlternativeMinimumTax(headOfHousehold.status(), headOfHousehold.pack(), rule, 900000, 0, 0, 0, 0);
    // Reached only if the call returns normally; without it the test would pass when no error is
    // thrown.
    ADD_FAILURE() << "no error for a status without an exemption";
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "No AMT exemption amount for head_of_household");
  }
}

TEST(UsFederalSurtaxesTest, SocialSecurityInclusionUsesProvisionalIncome) {
  const Surtaxes surtaxes;
  NetCapitalResult net;
  net.netCapitalGainOrLoss = 500;
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 40000;  // 20,000 of it benefits
  totals.qualifiedDividends = 1000;
  const auto breakdown = breakdownOf(totals);

  // 40,000 - 20,000 + 1,000 + 500 - 2,000 + 10,000 = 29,500: half of the 4,500 over 25,000.
  const SocialSecurityInclusion inclusion =
      computeSocialSecurityInclusion(surtaxes.status(), surtaxes.pack(), *breakdown, net, 2000, 20000);
  EXPECT_EQ(inclusion.benefits, 20000.0);
  EXPECT_EQ(inclusion.provisionalIncome, 29500.0);
  // Half of the excess, 0.5 × (29,500 - 25,000) = 2,250, is well under half of the benefits,
  // 10,000. The second tier from 34,000 isn't reached.
  EXPECT_EQ(inclusion.taxableAmount, 2250.0);

  // Adjustments larger than the other income do not eat into the half of the benefits.
  const SocialSecurityInclusion floored = computeSocialSecurityInclusion(
      surtaxes.status(), surtaxes.pack(), *withBenefits(0, 20000), NetCapitalResult{}, 5000, 20000);
  // The other income less adjustments, 0 - 5,000, is held at zero before half of the benefits is
  // added. Without that floor the figure would be 5,000 instead of 10,000.
  EXPECT_EQ(floored.provisionalIncome, 10000.0);
  EXPECT_EQ(floored.taxableAmount, 0.0);

  const Surtaxes withoutRule("");
  const SocialSecurityInclusion all =
      computeSocialSecurityInclusion(withoutRule.status(), withoutRule.pack(), *breakdown, net, 2000, 20000);
  // With no taxability rule there are no tiers to compare with, so the provisional income stays
  // zero and says nothing about the household; the full 20,000 is taxable.
  EXPECT_EQ(all.provisionalIncome, 0.0);
  EXPECT_EQ(all.taxableAmount, 20000.0);
}

TEST(UsFederalSurtaxesTest, LiabilityAfterCreditsAddsTheAlternativeMinimumTax) {
  // Even with this amount in the pack, both credits are expected to be zero, so the regular tax of
  // 7,000 comes through unreduced.
  const Surtaxes surtaxes(kSurtaxRules + R"(, "child_tax_credit": 3000)");
  FederalTaxComputation computation;
  computation.federalAgi = 50000;
  computation.regularTaxBeforeCredits = 7000;
  const auto credits = computeFederalDependentCredits(surtaxes.pack(), 50000);
  EXPECT_EQ(credits.childTaxCredit, 0.0);
  EXPECT_EQ(credits.otherDependentCredit, 0.0);
  EXPECT_EQ(federalIncomeLiabilityAfterCredits(surtaxes.pack(), computation), 7000.0);
  // Only `amtDue` is set because it is the one figure the liability takes from the computation:
  // 7,000 + 1,500 = 8,500.
  computation.alternativeMinimumTax = AlternativeMinimumTaxComputation{.amtDue = 1500};
  EXPECT_EQ(federalIncomeLiabilityAfterCredits(surtaxes.pack(), computation), 8500.0);
}

TEST(UsFederalSurtaxesTest, SocialSecurityAttributableTaxComparesWithAndWithoutBenefits) {
  // The computation with benefits is made first and passed in as one side of the comparison. For
  // 30,000 of other income and 20,000 of benefits, the provisional 40,000 makes 0.5 × 9,000 + 0.85
  // × 6,000 = 9,600 taxable. Tax is then 10 % of 29,600, against 10 % of 20,000 without benefits,
  // and the difference is 960.
  const auto attributable = [](const Surtaxes& surtaxes, const UsaIncomeBreakdown& breakdown) {
    const UsTaxYear taxYear = surtaxes.taxYear();
    const FederalTaxComputation computation = computeFederalComputation(surtaxes.context(), taxYear, breakdown);
    return socialSecurityAttributableTax(surtaxes.context(), taxYear, breakdown, computation);
  };
  // Every benefit taxable: 30,000 - 10,000 deduction at 10%.
  EXPECT_NEAR(attributable(Surtaxes(""), *withBenefits(0, 30000)), 2000, 1e-9);
  // Provisional income 30,000 + 10,000 makes 9,600 of the benefits taxable: 2,960 against 2,000.
  EXPECT_NEAR(attributable(Surtaxes(), *withBenefits(30000, 20000)), 960, 1e-9);
  // Provisional income 14,000 + 10,000 stays below 25,000: the 400 of tax is not the benefits'.
  EXPECT_EQ(attributable(Surtaxes(), *withBenefits(14000, 20000)), 0.0);
  // Benefits lower than the deduction's room, and no benefits at all.
  EXPECT_EQ(attributable(Surtaxes(""), *withBenefits(0, 5000)), 0.0);
  // There is tax on the 50,000 of other income, but with no benefits none of it may be attributed
  // to them.
  EXPECT_EQ(attributable(Surtaxes(""), *withBenefits(50000, 0)), 0.0);
}

TEST(UsFederalSurtaxesTest, CalculatorEmitsSurtaxExpenses) {
  const Surtaxes surtaxes(kSurtaxRules, {member("ann", 1959, 5), member("bob", 1960, 7)},
                          IrmaaLookback{TaxFilingStatus::single, 250000, 2023});
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 300000;
  // The interest is already part of the 300,000, so the AGI is 300,000 and not 320,000. Regular
  // tax is on 290,000: 10,000 + 0.3 × 190,000 = 67,000. The minimum tax is on 220,000: 52,000 +
  // 0.28 × 20,000 = 57,600.
  totals.taxableInterest = 20000;
  const auto entities =
      surtaxes.calculator().calculateFromBreakdown(*breakdownOf(totals), DateTime::utc(2025, 12, 31, 23, 59, 59, 888));

  // Ids are made of the descriptor's prefix, the filing status and the year, so changing a prefix
  // in the pack head breaks these lookups.
  const Expense* niit = expenseWithId(entities, "usa_federal_niit_single_2025");
  ASSERT_NE(niit, nullptr);
  EXPECT_NEAR(niit->value, 760, 1e-9);
  EXPECT_EQ(niit->name, "Net investment income tax 2025");
  EXPECT_EQ(niit->type, ExpenseType::customExpense);

  const Expense* irmaa = expenseWithId(entities, "usa_federal_irmaa_single_2025");
  ASSERT_NE(irmaa, nullptr);
  EXPECT_EQ(irmaa->value, 1800.0);
  EXPECT_EQ(irmaa->type, ExpenseType::healthCare);
  // A fresh cache makes the assessment anew, so the notes are compared with an independent run and
  // not with the calculator's own stored result.
  IrmaaCache cache;
  EXPECT_EQ(irmaa->notes,
            usTaxExpenseNotes(surtaxes.pack(), assessIrmaa(surtaxes.context(), surtaxes.pack(), kYear, cache)).dump());

  // Regular tax of 67,000 is above the tentative minimum tax of 57,600.
  EXPECT_EQ(expenseWithId(entities, "usa_federal_amt_single_2025"), nullptr);

  // Guards the access by index below, which also fixes the computation entity's place as second in
  // the calculator's output.
  ASSERT_GE(entities.size(), 2u);
  const auto* computation = dynCast<FederalTaxComputationEntity>(entities[1].get());
  ASSERT_NE(computation, nullptr);
  EXPECT_EQ(computation->fields.irmaaStatus, IrmaaAssessmentStatus::charged);
  EXPECT_EQ(computation->fields.irmaaSurcharge, 1800.0);
  // The income holds no benefits, so nothing is attributed to them, although the household owes
  // both income tax and surtaxes.
  EXPECT_EQ(computation->fields.socialSecurityAttributableTax, 0.0);
}

}  // namespace
}  // namespace kestrova::engine
