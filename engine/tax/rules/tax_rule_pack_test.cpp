/*
 * Checks how a tax rule pack is read from JSON, written back, copied and queried, and how
 * malformed documents are refused. Four complete documents, one federal, two state and one local,
 * feed the round-trip, copy and lookup tests, while `packWith` lays a patch over a minimal state
 * pack for the tests of normalising and of error messages. The packs are built through `fromJson`,
 * so a change in the reader can show in several tests at once. A document that cannot be read is
 * expected to raise FormatError, and a lookup that finds nothing in a pack already read raises
 * StateError. The tests share nothing but the constant texts and can run in any order.
 */
#include "engine/tax/rules/tax_rule_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Canonical documents: reading one and writing it back gives the same JSON, key order included.
// Figures of 2025 where the law gives them: deductions, brackets, the AMT and the business income
// threshold from Rev. Proc. 2024-40; retirement limits and IRA phase-outs from Notice 2024-80;
// the wage base from the Social Security Administration; the senior deduction from Public Law
// 119-21; the distribution divisors from IRS Publication 590-B, Table III.
const char* const kFederalPack = R"({
  "country": "US", "jurisdiction_name": "United States", "year": 2025, "kind": "federal",
  "filing_statuses": {
    "married_filing_jointly": {
      "standard_deduction": 30000, "additional_standard_deduction_age_65": 1600,
      "personal_exemption": 0, "dependent_exemption": 0,
      "income_brackets": [{"up_to": 23850, "rate": 0.1}, {"up_to": 96950, "rate": 0.12, "indexed": false}, {"rate": 0.37}],
      "preferential_income_brackets": [{"up_to": 96700, "rate": 0}, {"rate": 0.15}]},
    "single": {
      "standard_deduction": 15000, "personal_exemption": 0, "dependent_exemption": 0,
      "income_brackets": [{"up_to": 11925, "rate": 0.1}, {"rate": 0.37}]}},
  "expense_descriptors": {
    "income_tax": {"label": "Federal income tax", "id_prefix": "federal_income_tax"},
    "niit": {"label": "", "id_prefix": ""}},
  "payroll": {"social_security": {"rate": 0.062, "wage_base": 176100},
              "medicare": {"rate": 0.0145, "additional_rate": 0.009, "thresholds_by_status": {"single": 200000}}},
  "retirement": {
    "traditional_401k": {"limit": 23500, "catch_up_rules": [{"min_age": 50, "additional_limit": 7500},
                                                            {"min_age": 60, "max_age": 63, "additional_limit": 11250}]},
    "traditional_ira": {"limit": 7000, "catch_up": 1000, "catch_up_age": 50}},
  "amt": {"exemption_amounts_by_status": {"single": 88100}, "exemption_phaseout_thresholds_by_status": {"single": 626350},
          "income_brackets": [{"up_to": 239100, "rate": 0.26}, {"rate": 0.28}]},
  "senior_deduction": {"amount_per_eligible_person": 6000, "minimum_age": 65, "phaseout_rate": 0.06,
                       "phaseout_thresholds_by_status": {"single": 75000}, "applicable_tax_years": {"first": 2025, "last": 2028}},
  "rmd": {"categories": {"default": {"start_age_brackets": [{"born_on_or_after": 1960, "start_age": 75},
                                                            {"born_on_or_after": 1951, "start_age": 73}]}},
          "uniform_lifetime_divisors": {"73": 26.5, "74": 25.5}},
  "niit": {"rate": 0.038, "thresholds_by_status": {"single": 200000}},
  "early_distribution_tax": {"rate": 0.1},
  "social_security_taxability": {"tier1_thresholds_by_status": {"single": 25000}, "tier2_thresholds_by_status": {"single": 34000},
                                 "tier1_inclusion_rate": 0.5, "tier2_inclusion_rate": 0.85},
  "irmaa": {"lookback_years": 2, "eligibility_age": 65,
            "brackets_by_status": {"single": [{"magi_up_to": 106000, "part_b_annual": 0, "part_d_annual": 0},
                                              {"part_b_annual": 5000, "part_d_annual": 1000}]}},
  "qbi": {"deduction_rate": 0.2, "taxable_income_thresholds_by_status": {"single": 197300},
          "phase_in_ranges_by_status": {"single": 50000}},
  "capital_loss_deduction_limit": 3000,
  "future_year_projection": {"standard_deduction": {"rounding_increment": 50, "rounding_mode": "down"}, "income_brackets": true},
  "child_tax_credit": 2200,
  "ira_deduction_phaseouts": {"single": [79000, 89000]},
  "spousal_ira_deduction_phaseout": [236000, 246000],
  "roth_catch_up_wage_threshold": 145000
})";

// A state pack on the simple path: `state_income_surtaxes` is refused beside a `state_pipeline`,
// so the two need separate documents. The tax comes from a `liability_method` in place of income
// brackets, and the standard deduction is an expression in place of a number. The child tax credit
// has to be spelled out because the writer puts it in even when the input had none; without it the
// round trip would not give the same document.
const char* const kSimpleStatePack = R"({
  "country": "US", "region": "MD", "jurisdiction_name": "Maryland", "year": 2025, "kind": "state",
  "filing_statuses": {"head_of_household": {
    "standard_deduction": {"expression": {"ref": "federal_agi"}}, "personal_exemption": 3200, "dependent_exemption": 3200,
    "liability_method": {"type": "flat_rate", "rate": 0.0475}}},
  "expense_descriptors": {"income_tax": {"label": "Maryland income tax", "id_prefix": "md_income_tax"}},
  "payroll_tax_deduction": {"enabled": true, "components": ["social_security", "medicare"], "cap_per_person": 5000},
  "state_social_security_exclusion_rate": 1,
  "state_social_security": {"method": "agi_threshold", "thresholds_by_status": {"single": 100000}},
  "state_capital_loss": {"deduction_limit": 3000, "deductible_against": "ordinary_income", "carryforward": true},
  "state_income_surtaxes": [{"name": "Millionaire surtax", "rate": 0.02, "threshold": 1000000}],
  "child_tax_credit": 2000,
  "state_retirement_deduction": "payroll_only"
})";

// A state pack on the pipeline path, which therefore has no `state_income_surtaxes`. Its one
// filing status has neither income brackets nor a `liability_method` and rests on the preferential
// method alone, which the reader accepts.
const char* const kPipelineStatePack = R"({
  "country": "US", "region": "WA", "jurisdiction_name": "Washington", "year": 2025, "kind": "state",
  "filing_statuses": {"single": {"standard_deduction": 0, "personal_exemption": 0, "dependent_exemption": 0,
                                 "preferential_liability_method": {"type": "flat_rate", "rate": 0.07}}},
  "expense_descriptors": {"income_tax": {"label": "Washington tax", "id_prefix": "wa_tax"}},
  "state_pipeline": {"starting_base": "federal_agi", "deductions": [{"name": "standard", "amount": 500}]},
  "child_tax_credit": 2000,
  "state_retirement_deduction": "federal",
  "washington_tax": {"capital_gain_deduction": 278000, "deduction_year": 2025, "capital_gain_rate": 0.07,
                     "additional_capital_gain_rate": 0.029, "additional_capital_gain_threshold": 1000000,
                     "income_tax_start_year": 2028, "income_tax_rate": 0.09, "income_tax_deduction": 1000000}
})";

// A local pack has to carry both `locality` and `local_pipeline`, and the other kinds may carry
// neither. The locality is already in capitals because the reader turns it into capitals; a
// lower-case one would not come back as it was written here.
const char* const kLocalPack = R"({
  "country": "US", "region": "NY", "locality": "NYC", "jurisdiction_name": "New York City", "year": 2025, "kind": "local",
  "filing_statuses": {"single": {"standard_deduction": 0, "personal_exemption": 0, "dependent_exemption": 0,
                                 "income_brackets": [{"up_to": 12000, "rate": 0.03078}, {"rate": 0.03876}]}},
  "expense_descriptors": {"income_tax": {"label": "NYC income tax", "id_prefix": "nyc_income_tax"}},
  "local_pipeline": {"starting_base": "state_taxable_income"},
  "child_tax_credit": 2000
})";

// For a document to pass it must already be in the form the writer uses: defaults such as zero
// exemptions written out, canonical status keys, and no `metadata`, which reading drops. A new
// field in one of the documents needs support in both the reader and the writer.
TEST(TaxRulePackTest, CanonicalPacksRoundTrip) {
  for (const char* text : {kFederalPack, kSimpleStatePack, kPipelineStatePack, kLocalPack}) {
    const Json canonical = Json::parse(text);
    const TaxRulePack pack = TaxRulePack::fromJson(canonical);
    // Parsed values are compared, not text: amounts come back as doubles, so 79000 is written as
    // 79000.0, which is equal as a number but not as a string. The dump is printed on failure to
    // show which entry differs.
    EXPECT_EQ(pack.toJson(), canonical) << pack.toJson().dump(2);
    // A second pass over the pack's own output, where whole amounts are doubles instead of the
    // integers of the document, shows that the reader accepts what the writer produces.
    EXPECT_EQ(TaxRulePack::fromJson(pack.toJson()).toJson(), canonical);
  }
}

// Between the four packs every rule object is present at least once.
TEST(TaxRulePackTest, AnOwnCopyHoldsEqualRuleObjectsOfItsOwn) {
  for (const char* text : {kFederalPack, kSimpleStatePack, kPipelineStatePack, kLocalPack}) {
    const TaxRulePack pack = TaxRulePack::fromJson(Json::parse(text));
    const TaxRulePack copy = pack.withOwnRuleObjects();
    // Equal content is checked first because the pointer checks below accept a null rule. If the
    // copy lost its `amt`, for instance, the check on `amt` would still pass and this line would
    // be the one to fail.
    EXPECT_EQ(copy.toJson(), pack.toJson());
    // Compares the pointers, not what they point to, so two equal rules at different addresses
    // count as distinct. A null `mine` passes since no single document has every rule: the local
    // pack, for example, has no `payroll`. A rule object added to the pack needs a line of its own
    // below, and a document that contains it.
    const auto distinct = [](const auto& mine, const auto& theirs) { return !mine || mine != theirs; };
    // Projections of a pack share the whole `unindexed` part with their source, so an own copy has
    // to go deeper than that outer pointer. The checks through `unindexed` fail both when the part
    // itself is shared and when a new part still points to the old rules.
    EXPECT_TRUE(distinct(copy.unindexed->payroll, pack.unindexed->payroll));
    EXPECT_TRUE(distinct(copy.unindexed->payrollTaxDeduction, pack.unindexed->payrollTaxDeduction));
    EXPECT_TRUE(distinct(copy.retirement, pack.retirement));
    EXPECT_TRUE(distinct(copy.amt, pack.amt));
    EXPECT_TRUE(distinct(copy.unindexed->seniorDeduction, pack.unindexed->seniorDeduction));
    EXPECT_TRUE(distinct(copy.unindexed->rmd, pack.unindexed->rmd));
    EXPECT_TRUE(distinct(copy.unindexed->niit, pack.unindexed->niit));
    EXPECT_TRUE(distinct(copy.unindexed->earlyDistributionTax, pack.unindexed->earlyDistributionTax));
    EXPECT_TRUE(distinct(copy.unindexed->socialSecurityTaxability, pack.unindexed->socialSecurityTaxability));
    EXPECT_TRUE(distinct(copy.irmaa, pack.irmaa));
    EXPECT_TRUE(distinct(copy.unindexed->stateSocialSecurity, pack.unindexed->stateSocialSecurity));
    EXPECT_TRUE(distinct(copy.qbi, pack.qbi));
    EXPECT_TRUE(distinct(copy.unindexed->stateCapitalLoss, pack.unindexed->stateCapitalLoss));
    EXPECT_TRUE(distinct(copy.unindexed->statePipeline, pack.unindexed->statePipeline));
    EXPECT_TRUE(distinct(copy.unindexed->localPipeline, pack.unindexed->localPipeline));
    EXPECT_TRUE(distinct(copy.unindexed->washingtonTax, pack.unindexed->washingtonTax));
    // The lazily read limits come out of the copy as out of the pack.
    if (pack.retirement) {
      // Of the four documents just the federal one has retirement limits, hence the guard. Here
      // both sides should give 23500.
      EXPECT_EQ(copy.retirement->traditional401k()->limit, pack.retirement->traditional401k()->limit);
    }
  }
}

TEST(TaxRulePackTest, ReadsTheFieldsThatTheCalculatorsUse) {
  const TaxRulePack federal = TaxRulePack::fromJson(Json::parse(kFederalPack));
  // The storage key joins country, region and locality with hyphens and leaves out what the pack
  // does not have: "US" here, "US-MD" for the state pack and "US-NY-NYC" for the local one.
  EXPECT_EQ(federal.jurisdictionKey().storageKey(), "US");
  // The parentheses around the vector on the next line are needed: the preprocessor does not treat
  // braces as grouping, so the comma between the statuses would otherwise split the macro's
  // arguments. The phase-out range further down is wrapped for the same reason.
  EXPECT_EQ(federal.filingStatuses.keys(),
            (std::vector{TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::single}));
  const TaxFilingStatusRule& joint = federal.ruleFor(TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(joint.standardDeductionAmount, 30000);
  EXPECT_EQ(joint.additionalStandardDeductionAge65, 1600);
  EXPECT_TRUE(joint.hasPreferentialIncomeBrackets());
  // Plain amounts and brackets, preferential ones included, do not count as advanced. The Maryland
  // rule below, with an expression and a `liability_method`, does, and so does a rule with a
  // preferential method in the normalising test.
  EXPECT_FALSE(joint.hasAdvancedRuleObjects());
  EXPECT_EQ(federal.descriptorFor("income_tax").idPrefix, "federal_income_tax");
  // Age 50 reaches the document's `catch_up_age` of 50, so the limit is 7000 + 1000 = 8000; the
  // age bound is inclusive.
  EXPECT_EQ(federal.retirement->traditionalIra()->limitForAge(50), 8000);
  EXPECT_EQ(federal.unindexed->childTaxCredit, 2200);
  EXPECT_EQ(federal.unindexed->iraDeductionPhaseouts.at(TaxFilingStatus::single), (TaxPhaseoutRange{79000, 89000}));
  // A null range is the empty range, written as an empty list that reads back as the same.
  Json withNullRange = Json::parse(kFederalPack);
  // "hoh" is a short key for head of household. It is accepted on reading and written back as
  // "head_of_household", as the dump below shows.
  withNullRange["ira_deduction_phaseouts"]["hoh"] = nullptr;
  const TaxRulePack nullRange = TaxRulePack::fromJson(withNullRange);
  // `at` finds an entry, and that entry tests false: a null range is kept as an empty one instead
  // of being dropped, so the status still appears when the pack is written.
  EXPECT_FALSE(nullRange.unindexed->iraDeductionPhaseouts.at(TaxFilingStatus::headOfHousehold));
  EXPECT_EQ(nullRange.toJson()["ira_deduction_phaseouts"].dump(),
            R"({"single":[79000.0,89000.0],"head_of_household":[]})");
  // The two documents differ in form, null under "hoh" against an empty list under the full key,
  // so this shows that the written form is stable once it has been read.
  EXPECT_EQ(TaxRulePack::fromJson(nullRange.toJson()).toJson(), nullRange.toJson());

  const TaxRulePack state = TaxRulePack::fromJson(Json::parse(kSimpleStatePack));
  EXPECT_EQ(state.jurisdictionKey().storageKey(), "US-MD");
  const TaxFilingStatusRule& household = state.ruleFor(TaxFilingStatus::headOfHousehold);
  EXPECT_TRUE(household.hasAdvancedRuleObjects());
  EXPECT_EQ(household.standardDeductionAmount, 0) << "an expression has no constant amount";
  // The document gives the exemption as a bare number, and it comes out as a rule whose constant
  // is that number, so a caller can treat numbers and expressions alike.
  EXPECT_EQ(household.effectivePersonalExemptionRule().constantValue(), 3200);
  // 1 is the inclusive upper end of the allowed range; the rejection cases below show 1.0000001
  // being refused.
  EXPECT_EQ(state.unindexed->stateSocialSecurityExclusionRate, 1);
  EXPECT_EQ(state.unindexed->stateRetirementDeduction, StateRetirementDeductionPolicy::payrollOnly);
}

// Both messages carry the jurisdiction's storage key and the year, so a failure can be traced to
// one pack. Changing how either is formatted changes these texts.
TEST(TaxRulePackTest, LookUpsNameTheMissingPiece) {
  const TaxRulePack local = TaxRulePack::fromJson(Json::parse(kLocalPack));
  EXPECT_EQ(local.jurisdictionKey().storageKey(), "US-NY-NYC");
  try {
    local.ruleFor(TaxFilingStatus::headOfHousehold);
    // Reached when the lookup returns normally. Without this line the test would pass with no
    // error thrown at all, since the expectation on the message sits in the handler.
    ADD_FAILURE() << "no error for a missing status";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "No filing status rule for head_of_household in US-NY-NYC 2025");
  }
  try {
    local.descriptorFor("niit");
    ADD_FAILURE() << "no error for a missing descriptor";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "No expense descriptor for component \"niit\" in US-NY-NYC 2025");
  }
}

// A minimal valid pack with the top-level keys of `patch` put in.
Json packWith(const char* patch) {
  // Holds little beyond what the reader insists on, so that a rejected patch fails for its own
  // reason. The kind is "state", which matters for the patches that add local entries without
  // changing the kind.
  Json pack = Json::parse(R"({
    "country": "US", "region": "CA", "jurisdiction_name": "California", "year": 2025, "kind": "state",
    "filing_statuses": {"single": {"income_brackets": [{"rate": 0.01}]}},
    "expense_descriptors": {"income_tax": {"label": "California income tax", "id_prefix": "ca_income_tax"}}})");
  // Kept in a named variable because `items()` refers to the object it is called on; calling it on
  // the temporary result of `parse` in the loop header would leave the loop reading a destroyed
  // object.
  const Json changes = Json::parse(patch);
  // Replaces whole top-level values and does not merge: a patch with `filing_statuses` discards
  // the base's "single" rule. A patch cannot remove a key either, so an absent value is imitated
  // with an empty string, null or a wrong type.
  for (const auto& [key, value] : changes.items()) pack[key] = value;
  return pack;
}

TEST(TaxRulePackTest, NormalisesWhatItReads) {
  const TaxRulePack pack = TaxRulePack::fromJson(packWith(R"({
    "year": 2025.9, "region": " ca ", "kind": "local", "locality": " md01 ", "local_pipeline": {"starting_base": "earned_income"},
    "metadata": {"note": 1},
    "filing_statuses": {"married_joint": {"income_brackets": [{"rate": 0.01}]}, "married_separately": 5,
                        "married_filing_jointly": {"income_brackets": [{"rate": 0.02}]}}})"));
  // The fraction is cut off, not rounded: 2025.9 would round to 2026.
  EXPECT_EQ(pack.year, 2025);
  EXPECT_EQ(pack.unindexed->region, "ca") << "trimmed, case kept";
  // Trimmed like the region but also put in capitals: " md01 " becomes "MD01".
  EXPECT_EQ(pack.unindexed->locality, "MD01");
  // Metadata in a document is ignored on reading, so the note in the patch is gone here and from
  // the written form below. Metadata comes from projecting a pack or from code that sets it.
  EXPECT_TRUE(pack.metadata().empty());
  const Json written = pack.toJson();
  EXPECT_FALSE(written.contains("metadata"));
  // Neither the base nor the patch names a child tax credit, so this is the reader's default for
  // such a pack, written out like any other value.
  EXPECT_EQ(written["child_tax_credit"], 2000);
  // The later of two keys for one status wins, written once under the canonical key.
  EXPECT_EQ(written["filing_statuses"].dump(),
            R"({"married_filing_jointly":{"standard_deduction":0.0,"personal_exemption":0.0,)"
            R"("dependent_exemption":0.0,"income_brackets":[{"rate":0.02}]}})");

  // An empty preferential list counts as none; a filing status may rest on a preferential method alone.
  const TaxRulePack preferential = TaxRulePack::fromJson(packWith(R"({"filing_statuses": {"single": {
    "preferential_income_brackets": [], "preferential_liability_method": {"type": "flat_rate", "rate": 0.05}}}})"));
  const TaxFilingStatusRule& single = preferential.ruleFor(TaxFilingStatus::single);
  EXPECT_FALSE(single.preferentialIncomeBrackets);
  // The rule has no income brackets and still reads, because the preferential method is enough. An
  // empty `income_brackets` list with no method at all is refused in the next test.
  EXPECT_TRUE(single.hasAdvancedRuleObjects());
}

// The exact messages are part of what is tested: they give the path of the bad value, down to a
// list index such as `state_income_surtaxes[1]`, and name the type that was found. An unsupported
// key is skipped under `filing_statuses`, though a pack left with no status fails, while an
// unknown key under `ira_deduction_phaseouts` is an error at once. Phase-out bounds must strictly
// increase, so 1000 to 1000 is refused.
TEST(TaxRulePackTest, RejectsMalformedPacksWithTheirMessages) {
  // Four cases share this message, two for each direction of the rule: a local pack whose locality
  // is not text or whose pipeline is absent, and a state pack that declares just the pipeline or
  // just the locality.
  const std::string ruleK =
      "A \"local\" kind pack requires \"locality\" and \"local_pipeline\", and only a local pack may declare them";
  const struct {
    const char* patch;
    std::string message;
  } cases[] = {
      {R"({"country": ""})", "Tax rule pack missing \"country\""},
      {R"({"jurisdiction_name": 5})", "Tax rule pack missing \"jurisdiction_name\""},
      {R"({"year": "2025"})", "Tax rule pack missing numeric \"year\""},
      {R"({"kind": null})", "Tax rule pack missing \"kind\""},
      {R"({"filing_statuses": []})", "Expected map for filing_statuses but got list"},
      {R"({"filing_statuses": {"single": null, "married_separately": 5}})",
       "Expected map for filing_statuses.single but got null"},
      {R"({"filing_statuses": {"married_separately": null}})", "Tax rule pack has no supported filing statuses"},
      {R"({"filing_statuses": {"single": {"income_brackets": []}}})",
       "Tax filing rule requires income_brackets or liability_method"},
      {R"({"filing_statuses": {"single": {"income_brackets": [{"rate": 0.01}], "additional_standard_deduction_age_65": -1}}})",
       "filing_status.additional_standard_deduction_age_65 must be non-negative but was -1.0"},
      {R"({"filing_statuses": {"single": {"income_brackets": [{"rate": 0.01}], "liability_method": 3}}})",
       "Expected map for filing_status.liability_method but got int"},
      {R"({"expense_descriptors": {}})", "Tax rule pack has no expense descriptors"},
      {R"({"expense_descriptors": {"income_tax": []}})",
       "Expected map for expense_descriptors.income_tax but got list"},
      {R"({"expense_descriptors": {"income_tax": {"label": "x"}}})",
       "Tax expense descriptor requires \"label\" and \"id_prefix\""},
      {R"({"state_social_security_exclusion_rate": 1.0000001})",
       "state_social_security_exclusion_rate must be between 0 and 1."},
      {R"({"state_social_security_exclusion_rate": -0.1})",
       "state_social_security_exclusion_rate must be between 0 and 1."},
      {R"({"state_social_security_exclusion_rate": "0.5"})",
       "state_social_security_exclusion_rate must be between 0 and 1."},
      {R"({"state_income_surtaxes": []})", "state_income_surtaxes must be a non-empty list"},
      {R"({"state_income_surtaxes": [{"name": "x", "rate": 0.01, "threshold": 0}], "state_pipeline": {"starting_base": "federal_agi"}})",
       "state_income_surtaxes applies only to the simple state path; use state_pipeline.surtaxes"},
      {R"({"state_income_surtaxes": [5]})", "Expected map for state_income_surtaxes[0] but got int"},
      {R"({"state_income_surtaxes": [{"name": "x", "rate": 0.01, "threshold": 0}, {"name": " "}]})",
       "state_income_surtaxes[1].name must be a non-empty string"},
      {R"({"kind": "local", "locality": 7, "local_pipeline": {"starting_base": "earned_income"}})", ruleK},
      {R"({"kind": "local", "locality": "nyc"})", ruleK},
      {R"({"local_pipeline": {"starting_base": "earned_income"}})", ruleK},
      {R"({"locality": "nyc"})", ruleK},
      {R"({"region": 6})", "Tax rule pack \"region\" must be text"},
      {R"({"payroll": []})", "Expected map for payroll but got list"},
      {R"({"future_year_projection": {"standard_deduction": false}})",
       "Expected map for future_year_projection.standard_deduction but got bool"},
      {R"({"capital_loss_deduction_limit": "3000"})",
       "Tax rule pack \"capital_loss_deduction_limit\" must be a number"},
      {R"({"child_tax_credit": true})", "Tax rule pack \"child_tax_credit\" must be a number"},
      {R"({"ira_deduction_phaseouts": {"single": [1000, 1000]}})",
       "IRA phaseout must contain increasing nonnegative lower and upper amounts"},
      {R"({"ira_deduction_phaseouts": {"widow": [1000, 2000]}})", "Unknown IRA filing status"},
      {R"({"state_retirement_deduction": "Federal"})", "Unsupported state retirement deduction policy"},
  };
  for (const auto& c : cases) {
    try {
      TaxRulePack::fromJson(packWith(c.patch));
      ADD_FAILURE() << "no error for " << c.patch;
    } catch (const FormatError& error) {
      // `c.message` is a std::string, so this compares the texts; with two C strings EXPECT_EQ
      // would compare addresses, which is why the lookup test uses EXPECT_STREQ. The patch is
      // printed to tell which case failed.
      EXPECT_EQ(error.what(), c.message) << c.patch;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
