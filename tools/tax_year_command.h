#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::tools {

// kestrova-engine tax-year --input FILE --rule-packs DIR
// One household's taxes for one tax year, computed from the rule packs in DIR as a projection
// computes them (see calculateHouseholdTaxYear).
engine::Json taxYearCommand(const std::vector<std::string>& arguments);

inline constexpr const char* taxYearUsage = "tax-year --input FILE --rule-packs DIR";

inline constexpr const char* taxYearDetails =
    "Computes one household's taxes for one tax year from the rule packs in DIR with the calculator a\n"
    "projection uses, at the year's tax event (December 31). FILE holds\n"
    "  {\"taxYear\": 2025,\n"
    "   \"household\": {\"users\": [{\"id\", \"birthYear\", ...}], \"stateCode\": \"NY\", \"localityCode\": "
    "\"NY-NYC\", ...},\n"
    "   \"filingStatus\": \"single\" | \"married_filing_jointly\" | \"head_of_household\"   (optional),\n"
    "   \"priorMagi\": {\"2023\": 98000}                                               (optional),\n"
    "   \"items\": [{\"kind\": K, \"ownerId\": ID (optional), \"amount\": A}, ...]}\n"
    "The household is read as household-roundtrip reads it; its stateCode and localityCode choose the\n"
    "state and local taxes, and a locality must be one of its state's that manifest.json lists.\n"
    "The filing status defaults to a run's: married_filing_jointly from two members on, else single.\n"
    "The MAGI of two years before the tax year is the Medicare surcharge's look-back, filed under the\n"
    "year's status.\n"
    "Each item becomes the record a run makes of that flow:\n"
    "  wages                 a salary income occurrence of its owner (subject to payroll taxes)\n"
    "  pension               a pension income occurrence of its owner\n"
    "  socialSecurity        a Social Security benefit of its owner\n"
    "  iraDistribution       a withdrawal from a tax-deferred account (custom income, source\n"
    "                        taxDeferredWithdrawal), without the early-distribution tax; no owner\n"
    "  customIncome          an income the user enters as a custom income, of no source; no owner\n"
    "  interest              interest of a taxable holding; no owner\n"
    "  qualifiedDividends    dividends of a taxable holding; no owner\n"
    "  nonQualifiedDividends dividends of a taxable holding named as non-qualified; no owner\n"
    "  shortTermCapitalGain  a realised short-term gain of a sale in a taxable account; no owner\n"
    "  longTermCapitalGain   a realised long-term gain of a sale in a taxable account; no owner\n"
    "A gain may be negative (a loss). An ownerId must name a household member.\n"
    "Prints {\"lines\": [{\"id\", \"name\", \"amount\"}...],\n"
    "        \"totals\": {\"federalIncomeTax\", \"amt\", \"niit\", \"earlyDistributionTax\", \"socialSecurityTax\",\n"
    "                   \"medicareTax\", \"additionalMedicareTax\", \"irmaa\", \"stateIncomeTax\", "
    "\"localIncomeTax\"},\n"
    "        \"federal\": {\"agi\", \"taxableIncome\", \"taxableSocialSecurity\"}}\n"
    "federalIncomeTax is the regular tax on ordinary and preferential income (the income tax, capital\n"
    "gains tax and qualified dividend tax lines); the other federal totals are the calculator's lines\n"
    "of that tax; stateIncomeTax and localIncomeTax are every line of the state's and the locality's\n"
    "pack. An unknown kind or key, a bad owner or a bad document fails with exit status 1.\n";

}  // namespace kestrova::tools
