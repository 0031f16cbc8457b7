#include "engine/tax/tax_derived_facts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

double valueNamed(const TaxDerivedFacts& facts, const std::string& name) {
  return facts.valueOf(TaxFactReference::to(name));
}

// Every field holds a different number so that a reference reading the wrong field shows.
TaxDerivedFacts richFacts() {
  TaxDerivedFacts facts;
  facts.filingStatus = TaxFilingStatus::headOfHousehold;
  facts.ordinaryIncome = 101;
  facts.preferentialIncome = 102;
  facts.federalAgi = 103;
  facts.federalTaxableIncome = 104;
  facts.taxableSocialSecurity = 105;
  facts.standardDeduction = 106;
  facts.itemizedDeductions = 107;
  facts.additionalAdjustments = 108;
  facts.ageCountsAtLeast = std::make_shared<const TaxAgeCounts>(TaxAgeCounts{{0, 2.0}, {65, 1.0}});
  facts.incomeTypeAmounts = std::make_shared<const TaxIncomeTypeAmounts>(
      TaxIncomeTypeAmounts{{IncomeType::salary, 50000.0}, {IncomeType::rentalIncome, 1200.0}});
  facts.earnedIncome = 109;
  facts.taxableInterest = 10;
  facts.shortTermCapitalGains = 20;
  facts.longTermCapitalGains = 40;
  facts.qualifiedDividends = 80;
  facts.nonQualifiedDividends = 160;
  facts.qbiDeduction = 110;
  facts.netCapitalGain = 111;
  facts.stateItemizedDeduction = 112;
  facts.federalItemizes = true;
  facts.otherNetInvestmentIncome = 320;
  facts.federalCapitalGainOrLoss = 640;
  facts.suppliedValues.supply(TaxSuppliedValue::payrollTaxDeduction, 113);
  facts.stateStartingIncome = 114;
  facts.taxableIncomeBeforeCurrentRule = 115;
  facts.taxBeforeCurrentAdjustment = 116;
  return facts;
}

TEST(TaxDerivedFactsTest, ResolvesEveryFixedAndPrefixedName) {
  const TaxDerivedFacts facts = richFacts();
  struct Case {
    std::string name;
    double value;
  };
  for (const Case& c : {
           Case{"filing_status", 2},
           Case{"ordinary_income", 101},
           Case{"preferential_income", 102},
           Case{"federal_agi", 103},
           Case{"federal_taxable_income", 104},
           Case{"taxable_social_security", 105},
           Case{"standard_deduction", 106},
           Case{"itemized_deductions", 107},
           Case{"additional_adjustments", 108},
           Case{"dependent_count", 0},
           Case{"earned_income", 109},
           Case{"qbi_deduction", 110},
           Case{"net_capital_gain", 111},
           Case{"state_itemized_deduction", 112},
           Case{"federal_itemizes", 1},
           Case{"state_starting_income", 114},
           Case{"taxable_income_before_current_rule", 115},
           Case{"tax_before_current_adjustment", 116},
           Case{"payroll_tax_deduction", 113},
           Case{"net_investment_income", 10 + 80 + 160 + 320 + 640},
           Case{"income_type:salary", 50000},
           Case{"income_type:rentalIncome", 1200},
           Case{"income_type:pension", 0},
           Case{"income_type:Salary", 0},
           Case{"age_count_at_least:65", 1},
           Case{"age_count_at_least:0", 2},
           Case{"age_count_at_least:70", 0},
           Case{"tax_component:taxable_interest", 10},
           Case{"tax_component:short_term_capital_gains", 20},
           Case{"tax_component:long_term_capital_gains", 40},
           Case{"tax_component:capital_gains_total", 60},
           Case{"tax_component:federal_capital_gain_or_loss", 640},
           Case{"tax_component:qualified_dividends", 80},
           Case{"tax_component:nonqualified_dividends", 160},
           Case{"tax_component:dividends_total", 240},
       }) {
    EXPECT_EQ(valueNamed(facts, c.name), c.value) << c.name;
  }
}

TEST(TaxDerivedFactsTest, EmptyFactsResolveToZeroWithoutMaps) {
  const TaxDerivedFacts facts;
  EXPECT_EQ(valueNamed(facts, "filing_status"), 0);
  EXPECT_EQ(valueNamed(facts, "federal_itemizes"), 0);
  EXPECT_EQ(valueNamed(facts, "income_type:salary"), 0);
  EXPECT_EQ(valueNamed(facts, "age_count_at_least:65"), 0);
}

TEST(TaxDerivedFactsTest, NetInvestmentIncomeIsFlooredButKeepsNan) {
  TaxDerivedFacts facts;
  facts.taxableInterest = 100;
  facts.federalCapitalGainOrLoss = -3000;
  EXPECT_EQ(valueNamed(facts, "net_investment_income"), 0);
  facts.otherNetInvestmentIncome = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(valueNamed(facts, "net_investment_income")));
}

TEST(TaxDerivedFactsTest, UnresolvableReferencesFailWithTheirMessages) {
  const TaxDerivedFacts facts = richFacts();
  struct Case {
    std::string name;
    std::string message;
  };
  for (const Case& c : {
           Case{"income_type:", "income_type reference requires a non-empty key"},
           Case{"age_count_at_least:-1", "Invalid age_count_at_least reference \"age_count_at_least:-1\""},
           Case{"age_count_at_least:", "Invalid age_count_at_least reference \"age_count_at_least:\""},
           Case{"age_count_at_least:6.5", "Invalid age_count_at_least reference \"age_count_at_least:6.5\""},
           Case{"tax_component:dividends", "Unsupported tax_component \"dividends\""},
           // Supported by the reader but supplied only inside a local computation.
           Case{"state_income_tax", "Unsupported tax expression reference \"state_income_tax\""},
           Case{"Federal_agi", "Unsupported tax expression reference \"Federal_agi\""},
       }) {
    try {
      valueNamed(facts, c.name);
      ADD_FAILURE() << c.name;
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A supplied value answers its own name, even as zero; a computation that does not supply it
// cannot answer the name at all.
TEST(TaxDerivedFactsTest, SuppliedValuesAnswerOnlyWhereTheComputationSuppliesThem) {
  struct Case {
    const char* label;
    const char* name;
    std::optional<double> value;  // none: unsupported
  };
  TaxDerivedFacts facts;
  facts.suppliedValues.supply(TaxSuppliedValue::retirementDistributions, 1200);
  facts.suppliedValues.supply(TaxSuppliedValue::stateTaxableIncome, 0);
  facts.suppliedValues.supply(TaxSuppliedValue::stateIncomeTax, 310);
  for (const Case& c : {
           Case{"supplied", "retirement_distributions", 1200.0},
           Case{"supplied as zero", "state_taxable_income", 0.0},
           Case{"another supplied value", "state_income_tax", 310.0},
           Case{"not supplied", "payroll_tax_deduction", std::nullopt},
           Case{"another name", "retirement_distribution", std::nullopt},
       }) {
    if (c.value) {
      EXPECT_EQ(valueNamed(facts, c.name), *c.value) << c.label;
      continue;
    }
    try {
      valueNamed(facts, c.name);
      ADD_FAILURE() << c.label;
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Unsupported tax expression reference \"") + c.name + "\"")
          << c.label;
    }
  }
  EXPECT_THROW(valueNamed(TaxDerivedFacts{}, "retirement_distributions"), StateError);
}

TEST(TaxDerivedFactsTest, ComponentSelectorFromConfigKey) {
  EXPECT_EQ(taxComponentSelectorFromConfigKey("nonqualified_dividends"), TaxComponentSelector::nonQualifiedDividends);
  EXPECT_EQ(taxComponentSelectorFromConfigKey("capital_gains_total"), TaxComponentSelector::capitalGainsTotal);
  try {
    taxComponentSelectorFromConfigKey("nonQualifiedDividends");
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "Unsupported tax_component \"nonQualifiedDividends\"");
  }
}

TEST(TaxDerivedFactsTest, CopyWithReplacesOnlyTheRunningFigures) {
  const TaxDerivedFacts facts = richFacts();
  const TaxDerivedFacts base = facts.copyWith({.taxableIncomeBeforeCurrentRule = 5000});
  EXPECT_EQ(base.taxableIncomeBeforeCurrentRule, 5000);
  EXPECT_EQ(base.taxBeforeCurrentAdjustment, 116);
  EXPECT_EQ(base.ordinaryIncome, 101);
  EXPECT_EQ(base.suppliedValues.of(TaxSuppliedValue::payrollTaxDeduction), 113);

  const TaxDerivedFacts tax = base.copyWith({.taxBeforeCurrentAdjustment = 700});
  EXPECT_EQ(tax.taxableIncomeBeforeCurrentRule, 5000);
  EXPECT_EQ(tax.taxBeforeCurrentAdjustment, 700);
  EXPECT_EQ(facts.taxableIncomeBeforeCurrentRule, 115);
}

}  // namespace
}  // namespace kestrova::engine
