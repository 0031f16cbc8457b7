#include "engine/tax/rules/tax_rule_pack_projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

std::shared_ptr<const TaxRulePack> packOf(const Json& json) {
  return std::make_shared<const TaxRulePack>(TaxRulePack::fromJson(json));
}

// `pack` with metadata of its own, as a pack built in code may carry.
std::shared_ptr<const TaxRulePack> packWithMetadata(const TaxRulePack& pack, const Json& metadata) {
  UnindexedTaxRules rules = *pack.unindexed;
  rules.metadata = metadata;
  auto copy = std::make_shared<TaxRulePack>(pack);
  copy->unindexed = std::make_shared<const UnindexedTaxRules>(std::move(rules));
  return copy;
}

// Every amount the settings can name, with settings for all of them.
Json indexedPack() {
  return Json::parse(R"({
    "country": "US", "jurisdiction_name": "United States", "year": 2025, "kind": "federal",
    "filing_statuses": {
      "single": {"standard_deduction": 14625, "additional_standard_deduction_age_65": 1975,
                 "personal_exemption": {"constant": 1000}, "dependent_exemption": 500,
                 "income_brackets": [{"up_to": 10000, "rate": 0.1}, {"up_to": 40000, "rate": 0.2, "indexed": false},
                                     {"rate": 0.3}],
                 "preferential_income_brackets": [{"up_to": 48350, "rate": 0}, {"rate": 0.15}],
                 "liability_method": {"type": "progressive_brackets", "brackets": [{"up_to": 1000, "rate": 0.1}, {"rate": 0.2}]}},
      "married_filing_jointly": {"standard_deduction": {"expression": {"ref": "federal_agi"}},
                                 "additional_standard_deduction_age_65": 1600,
                                 "income_brackets": [{"rate": 0.1}]}},
    "expense_descriptors": {"income_tax": {"label": "Federal income tax", "id_prefix": "federal_income_tax"}},
    "retirement": {"traditional_401k": {"limit": 23500, "catch_up_rules": [{"min_age": 60, "max_age": 63, "additional_limit": 11250}]},
                   "traditional_ira": {"limit": 7000, "catch_up": 1000}},
    "amt": {"exemption_amounts_by_status": {"single": 88100}, "exemption_phaseout_thresholds_by_status": {"single": 626350},
            "income_brackets": [{"up_to": 239100, "rate": 0.26}, {"rate": 0.28}], "exemption_phaseout_rate": 0.5},
    "niit": {"rate": 0.038, "thresholds_by_status": {"single": 200000}},
    "irmaa": {"lookback_years": 2, "eligibility_age": 65,
              "brackets_by_status": {"single": [{"magi_up_to": 103000, "part_b_annual": 0, "part_d_annual": 0},
                                                {"part_b_annual": 5000, "part_d_annual": 1000}]}},
    "qbi": {"deduction_rate": 0.2, "taxable_income_thresholds_by_status": {"single": 197300},
            "phase_in_ranges_by_status": {"single": 50000}},
    "future_year_projection": {
      "standard_deduction": {"rounding_increment": 50, "rounding_mode": "down"},
      "personal_exemption": true, "dependent_exemption": {"rounding_increment": 50},
      "income_brackets": {"rounding_increment": 50}, "preferential_income_brackets": true,
      "amt_exemption_amounts": {"rounding_increment": 100}, "amt_exemption_phaseout_thresholds": true,
      "amt_income_brackets": {"rounding_increment": 100},
      "qbi_taxable_income_thresholds": {"rounding_increment": 50},
      "irmaa_thresholds": {"rounding_increment": 1000, "rounding_mode": "down"}, "irmaa_surcharges": true,
      "retirement_contribution_limits": {"rounding_increment": 500}},
    "child_tax_credit": 2200,
    "metadata": {"ignored": true}
  })");
}

TEST(TaxRulePackProjectorTest, RefusesAFactorThatIsNotFiniteAndPositive) {
  const auto pack = packOf(indexedPack());
  for (const double factor : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // Checked even when nothing would be projected.
    for (const int64_t year : {2024, 2030}) {
      try {
        projectTaxRulePack(pack, year, factor);
        ADD_FAILURE() << "no error for " << factor;
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "must be finite and positive");
        EXPECT_EQ(error.name(), "inflationFactor");
      }
    }
  }
}

TEST(TaxRulePackProjectorTest, ReturnsThePackItselfWhenThereIsNothingToDo) {
  const auto pack = packOf(indexedPack());
  EXPECT_EQ(projectTaxRulePack(pack, 2025, 1.5), pack);
  EXPECT_EQ(projectTaxRulePack(pack, 2024, 1.5), pack);
  Json unindexed = indexedPack();
  unindexed.erase("future_year_projection");
  const auto plain = packOf(unindexed);
  EXPECT_EQ(projectTaxRulePack(plain, 2030, 1.5), plain);
  EXPECT_TRUE(pack->metadata().empty());
}

TEST(TaxRulePackProjectorTest, ScalesTheIndexedAmounts) {
  const auto source = packOf(indexedPack());
  const Json sourceJson = source->toJson();
  const auto projected = projectTaxRulePack(source, 2026, 1.05);

  EXPECT_EQ(projected->year, 2026);
  const TaxFilingStatusRule& single = projected->ruleFor(TaxFilingStatus::single);
  EXPECT_EQ(single.standardDeductionAmount, 15350);          // 15356.25 down to 50
  EXPECT_EQ(single.additionalStandardDeductionAge65, 2050);  // 2073.75 down to 50
  EXPECT_EQ(single.personalExemptionRule->constantValue(), 1050) << "a constant rule holds the scaled amount";
  EXPECT_EQ(single.personalExemptionAmount, 1050);
  EXPECT_EQ(single.dependentExemptionAmount, 550);  // 525 to the nearest 50, halves up
  EXPECT_EQ(taxBracketsToJson(single.incomeBrackets).dump(),
            R"([{"up_to":10500.0,"rate":0.1},{"up_to":40000.0,"rate":0.2,"indexed":false},{"rate":0.3}])");
  EXPECT_EQ(single.preferentialIncomeBrackets->front().upTo, 48350 * 1.05);
  EXPECT_EQ(single.liabilityMethod->toJson(), source->ruleFor(TaxFilingStatus::single).liabilityMethod->toJson())
      << "brackets inside a liability method stay";

  // An expression is not a constant: neither it nor the age-65 amount moves.
  const TaxFilingStatusRule& joint = projected->ruleFor(TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(joint.standardDeductionRule->toJson(),
            sourceJson["filing_statuses"]["married_filing_jointly"]["standard_deduction"]);
  EXPECT_EQ(joint.additionalStandardDeductionAge65, 1600);

  EXPECT_EQ(projected->amt->exemptionAmountFor(TaxFilingStatus::single), 92500);  // 92505 to 100
  EXPECT_EQ(projected->amt->exemptionPhaseoutThresholdFor(TaxFilingStatus::single), 626350 * 1.05);
  EXPECT_EQ(projected->amt->incomeBrackets.front().upTo, 251100);  // 251055 to 100
  EXPECT_EQ(projected->amt->exemptionPhaseoutRate, 0.5);
  EXPECT_EQ(projected->qbi->taxableIncomeThresholdsByStatus.at(TaxFilingStatus::single), 207150);  // 207165 to 50
  EXPECT_EQ(projected->qbi->phaseInRangesByStatus.at(TaxFilingStatus::single), 50000);

  const auto& brackets = *projected->irmaa->bracketsByStatus.find(TaxFilingStatus::single);
  EXPECT_EQ(brackets[0].magiUpTo, 108000);  // 108150 down to 1000
  EXPECT_EQ(brackets[1].magiUpTo, std::nullopt);
  EXPECT_EQ(brackets[1].partBAnnual, 5250);
  EXPECT_EQ(brackets[1].partDAnnual, 1050);

  // 23500 x 1.05 = 24675, which is 24500 to the nearest 500.
  EXPECT_EQ(projected->retirement->traditional401k()->limit, 24500);
  EXPECT_EQ(projected->retirement->traditional401k()->catchUpRules.front().additionalLimit, 12000);  // 11812.5
  EXPECT_EQ(projected->retirement->traditional401k()->catchUpRules.front().maxAge, 63);
  EXPECT_EQ(projected->retirement->traditionalIra()->limit, 7500);    // 7350
  EXPECT_EQ(projected->retirement->traditionalIra()->catchUp, 1000);  // 1050

  // Carried over unchanged, and the source is untouched.
  EXPECT_EQ(projected->unindexed->niit, source->unindexed->niit);
  EXPECT_EQ(projected->unindexed->childTaxCredit, 2200);
  EXPECT_EQ(projected->toJson()["future_year_projection"], sourceJson["future_year_projection"]);
  EXPECT_EQ(source->toJson(), sourceJson);
  EXPECT_EQ(projected->metadata().dump(),
            R"({"projected":true,"projection_source_year":2025,"projection_inflation_factor":1.05})");
}

TEST(TaxRulePackProjectorTest, LeavesAmountsWithoutASettingAlone) {
  Json json = indexedPack();
  json["future_year_projection"] = Json::parse(R"({"standard_deduction": true})");
  const auto source = packOf(json);
  const auto projected = projectTaxRulePack(source, 2027, 1.1);

  // Only the standard deductions, the year and the metadata differ.
  Json expected = source->toJson();
  expected["year"] = 2027;
  expected["filing_statuses"]["single"]["standard_deduction"] = 14625 * 1.1;
  expected["filing_statuses"]["single"]["additional_standard_deduction_age_65"] = 1975 * 1.1;
  expected["metadata"] = projected->metadata();
  EXPECT_EQ(projected->toJson(), expected);
  EXPECT_EQ(projected->amt, source->amt);
  EXPECT_EQ(projected->irmaa, source->irmaa);
  EXPECT_EQ(projected->retirement, source->retirement);
}

// Scaling the first projection's amounts instead of the source's would compound the factors;
// the rounding increments make a half-done rescaling show in the amounts.
TEST(TaxRulePackProjectorTest, AReindexedProjectionEqualsTheProjectionAtItsFactor) {
  const auto plain = packOf(indexedPack());
  const auto withMetadata = packWithMetadata(*plain, Json::parse(R"({"projected": false, "origin": "file"})"));
  struct Case {
    double first;
    double then;
  };
  for (const std::shared_ptr<const TaxRulePack>& source : {plain, withMetadata}) {
    for (const Case& c : {Case{1.05, 1.1}, Case{1.1, 1.05}, Case{1.0501, 0.97}, Case{1.2, 1.2}}) {
      const auto first = projectTaxRulePack(source, 2030, c.first);
      const auto reindexed = reindexTaxRulePack(*first, source, c.then);
      const auto expected = projectTaxRulePack(source, 2030, c.then);
      EXPECT_EQ(reindexed->toJson(), expected->toJson()) << c.first << " then " << c.then;
      EXPECT_EQ(reindexed->metadata().dump(), expected->metadata().dump()) << c.first << " then " << c.then;
      EXPECT_EQ(reindexed->retirement->traditional401k()->limit, expected->retirement->traditional401k()->limit);
      EXPECT_EQ(reindexed->unindexed->niit, source->unindexed->niit) << "carried over unchanged";
      EXPECT_EQ(first->toJson(), projectTaxRulePack(source, 2030, c.first)->toJson()) << "the first is untouched";
    }
  }
  EXPECT_THROW(reindexTaxRulePack(*projectTaxRulePack(plain, 2030, 1.05), plain, 0.0), ArgumentError);
}

// A run lets go of each year's law and reindexes the next: every amount must be set anew, and a
// pack or rule someone still holds must keep its own.
TEST(TaxRulePackProjectorTest, ReindexingAgainLeavesEveryHeldPackAndRuleAsItWas) {
  const auto source = packOf(indexedPack());
  const auto first = projectTaxRulePack(source, 2030, 1.05);
  const auto held = reindexTaxRulePack(*first, source, 1.1);
  const Json heldJson = held->toJson();
  const auto heldAmt = reindexTaxRulePack(*first, source, 1.15)->amt;
  const Json heldAmtJson = heldAmt->toJson();
  for (const double factor : {1.2, 0.9, 1.3, 1.0501, 1.3}) {
    const auto reindexed = reindexTaxRulePack(*first, source, factor);
    EXPECT_NE(reindexed, held);
    EXPECT_NE(reindexed->amt, heldAmt);
    EXPECT_EQ(reindexed->toJson(), projectTaxRulePack(source, 2030, factor)->toJson()) << factor;
    EXPECT_EQ(reindexed->metadata()["projection_inflation_factor"], factor);
  }
  EXPECT_EQ(held->toJson(), heldJson);
  EXPECT_EQ(heldAmt->toJson(), heldAmtJson);
  EXPECT_EQ(first->toJson(), projectTaxRulePack(source, 2030, 1.05)->toJson()) << "the first is untouched";
}

// A pack reindexed after another was let go of takes the limits of its own factor, while a
// retirement rule someone still holds keeps those of its own. Limits of indexedPack() scaled to
// the nearest 500: 23,500, 11,250 (the catch-up), 7,000 and 1,000 (the IRA's catch-up) times
// 1.1 are 25,850, 12,375, 7,700 and 1,100; times 1.3 are 30,550, 14,625, 9,100 and 1,300; times
// 0.9 are 21,150, 10,125, 6,300 and 900.
TEST(TaxRulePackProjectorTest, ALaterPackTakesTheLimitsOfItsFactorAndAHeldRuleKeepsItsOwn) {
  const auto source = packOf(indexedPack());
  const auto first = projectTaxRulePack(source, 2030, 1.05);
  const std::shared_ptr<const RetirementTaxRule> held = reindexTaxRulePack(*first, source, 1.1)->retirement;
  struct Case {
    double factor;
    double limit, catchUp, iraLimit, iraCatchUp;
  };
  for (const Case& c : {Case{1.3, 30500, 14500, 9000, 1500}, Case{0.9, 21000, 10000, 6500, 1000},
                        Case{1.3, 30500, 14500, 9000, 1500}}) {
    const auto reindexed = reindexTaxRulePack(*first, source, c.factor);
    const RetirementTaxRule& rule = *reindexed->retirement;
    EXPECT_EQ(rule.traditional401k()->limit, c.limit) << c.factor;
    EXPECT_EQ(rule.traditional401k()->catchUpRules.at(0).additionalLimit, c.catchUp) << c.factor;
    EXPECT_EQ(rule.traditional401k()->catchUpRules.at(0).maxAge, 63) << c.factor;
    EXPECT_EQ(rule.traditionalIra()->limit, c.iraLimit) << c.factor;
    EXPECT_EQ(rule.traditionalIra()->catchUp, c.iraCatchUp) << c.factor;
  }
  EXPECT_EQ(held->traditional401k()->limit, 26000);
  EXPECT_EQ(held->traditional401k()->catchUpRules.at(0).additionalLimit, 12500);
  EXPECT_EQ(held->traditionalIra()->limit, 7500);
  EXPECT_EQ(held->traditionalIra()->catchUp, 1000);
}

// A run under its own inflation copies only what inflation changes; a projection that wrote its
// entries into the shared part would show them in the source's metadata.
TEST(TaxRulePackProjectorTest, ProjectionsShareWhatNoInflationChanges) {
  const auto source = packOf(indexedPack());
  const auto first = projectTaxRulePack(source, 2030, 1.05);
  const auto reindexed = reindexTaxRulePack(*first, source, 1.1);
  const auto again = projectTaxRulePack(first, 2031, 1.02);
  for (const auto& projected : {first, reindexed, again}) EXPECT_EQ(projected->unindexed, source->unindexed);
  EXPECT_TRUE(source->metadata().empty());
  EXPECT_EQ(first->metadata()["projection_inflation_factor"], 1.05) << "the first is untouched";
  EXPECT_EQ(again->metadata()["projection_source_year"], 2030);
}

// indexedPack() with amounts of its own for a couple in every rule that has them by status, so
// that an amount scaled into another status's place shows.
Json indexedPackForTwoStatuses() {
  Json json = indexedPack();
  json["amt"]["exemption_amounts_by_status"]["married_filing_jointly"] = 137000;
  json["amt"]["exemption_phaseout_thresholds_by_status"]["married_filing_jointly"] = 1252700;
  json["irmaa"]["brackets_by_status"]["married_filing_jointly"] = Json::parse(
      R"([{"magi_up_to": 206000, "part_b_annual": 0, "part_d_annual": 0},
          {"magi_up_to": 258000, "part_b_annual": 900, "part_d_annual": 160},
          {"part_b_annual": 6000, "part_d_annual": 1100}])");
  json["qbi"]["taxable_income_thresholds_by_status"]["married_filing_jointly"] = 394600;
  return json;
}

// The parts of a pack's document that hold a rule or amount of `status`, or null where it has none.
Json partsOf(const Json& pack, const std::string& status) {
  const auto valueOf = [&](const Json& object) { return object.contains(status) ? object[status] : Json(); };
  return Json{{"filing_status", valueOf(pack["filing_statuses"])},
              {"amt_exemption", valueOf(pack["amt"]["exemption_amounts_by_status"])},
              {"amt_threshold", valueOf(pack["amt"]["exemption_phaseout_thresholds_by_status"])},
              {"irmaa", valueOf(pack["irmaa"]["brackets_by_status"])},
              {"qbi_threshold", valueOf(pack["qbi"]["taxable_income_thresholds_by_status"])}};
}

// A pack reindexed for the readers of some statuses holds their rules as the projection at its
// factor has them, and no rule of another status. Each round reindexes for other statuses than
// the one before, so a pack of the wrong statuses, or amounts scaled into another status's place,
// would show.
TEST(TaxRulePackProjectorTest, APackReindexedForSomeStatusesHoldsTheirRulesOnly) {
  const auto source = packOf(indexedPackForTwoStatuses());
  const auto first = projectTaxRulePack(source, 2030, 1.05);
  const TaxFilingStatusSet single(TaxFilingStatus::single);
  const TaxFilingStatusSet joint(TaxFilingStatus::marriedFilingJointly);
  struct Case {
    TaxFilingStatusSet statuses;
    double factor;
  };
  const Case cases[] = {{single, 1.1},
                        {joint, 1.2},
                        {TaxFilingStatusSet::all(), 0.9},
                        {joint, 1.3},
                        {single.with(TaxFilingStatus::marriedFilingJointly), 1.15},
                        {single, 1.25}};
  for (const Case& c : cases) {
    const auto reindexed = reindexTaxRulePack(*first, source, c.factor, c.statuses);
    const auto projected = projectTaxRulePack(source, 2030, c.factor);
    const Json json = reindexed->toJson();
    const Json expected = projected->toJson();
    for (const TaxFilingStatus status : {TaxFilingStatus::single, TaxFilingStatus::marriedFilingJointly}) {
      const std::string key(configKey(status));
      if (c.statuses.contains(status)) {
        EXPECT_EQ(partsOf(json, key), partsOf(expected, key)) << key << " at " << c.factor;
      } else {
        EXPECT_THROW(reindexed->ruleFor(status), StateError) << key << " at " << c.factor;
        const Json parts = partsOf(json, key);
        for (const auto& part : parts.items()) EXPECT_TRUE(part.value().is_null()) << key << " " << part.key();
      }
    }
    // What no status owns is the projection's.
    EXPECT_EQ(json["amt"]["income_brackets"], expected["amt"]["income_brackets"]) << c.factor;
    EXPECT_EQ(json["qbi"]["phase_in_ranges_by_status"], expected["qbi"]["phase_in_ranges_by_status"]) << c.factor;
    EXPECT_EQ(reindexed->retirement->traditional401k()->limit, projected->retirement->traditional401k()->limit);
    EXPECT_EQ(reindexed->metadata(), projected->metadata()) << c.factor;
  }
  EXPECT_EQ(first->toJson(), projectTaxRulePack(source, 2030, 1.05)->toJson()) << "the first is untouched";
}

TEST(TaxRulePackProjectorTest, AProjectedPackCanBeProjectedAgain) {
  Json json = indexedPack();
  json["metadata"] = Json::object();
  auto pack = packOf(json);
  const auto withMetadata = packWithMetadata(*pack, Json::parse(R"({"projected": false, "origin": "file"})"));
  const auto once = projectTaxRulePack(withMetadata, 2026, 1.05);
  const auto twice = projectTaxRulePack(once, 2027, 1.05);
  EXPECT_EQ(twice->retirement->traditional401k()->limit, 25500);  // 24500 x 1.05 = 25725
  EXPECT_EQ(twice->toJson()["retirement"], Json::parse(R"({
    "traditional_401k": {"limit": 25500, "catch_up_rules": [{"min_age": 60, "max_age": 63, "additional_limit": 12500}]},
    "traditional_ira": {"limit": 8000, "catch_up": 1000, "catch_up_age": 50}})"));
  // Existing entries keep their place; the source year is the year just before.
  EXPECT_EQ(twice->metadata().dump(),
            R"({"projected":true,"origin":"file","projection_source_year":2026,"projection_inflation_factor":1.05})");
}

}  // namespace
}  // namespace kestrova::engine
