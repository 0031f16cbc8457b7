/*
 * Turns one request into a report for a single tax year. The context is normalised and given its
 * year, each input becomes an income entity of that year, and the calculator built by the plug-in
 * registry taxes them. The expenses it returns are then sorted into line items and totals, going
 * by their ids. Calculator, income breakdown and warnings read the same completed context, so they
 * agree on the year and the dividend ids. Warnings come last because some of them depend on the
 * details decoded from the line items. The rule pack repository is created anew for each call.
 */
#include "engine/api/tax_calculation_service.h"

#include <memory>
#include <utility>

#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/numbers.h"
#include "engine/results/projection_period_summary_builder.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/tax/rules/tax_rule_pack_projector.h"
#include "engine/tax/tax_plugin_registry.h"
#include "engine/tax/us/us_tax_jurisdiction_plugin.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {
namespace {

// Year in which the mandatory Roth catch-up for high earners starts.
constexpr int64_t rothCatchUpFirstYear = 2026;
// Lowest age, reached by the end of the tax year, at which the catch-up check applies. The
// comparison is inclusive, so 50 passes.
constexpr int64_t catchUpAge = 50;

// True when the item's details hold `key` with the value true.
bool detailIsTrue(const TaxLineItem& item, const char* key) {
  // A missing key counts as false. The test has to come first because `at` throws for a key that
  // is not there.
  if (!item.details || !item.details->contains(key)) return false;
  const Json& value = item.details->at(key);
  // The type is tested before `get<bool>`, which throws on other types, so a detail holding 1 or
  // "true" reads as false.
  return value.is_boolean() && value.get<bool>();
}

// The default is an empty object, which the JSON form leaves out, so a caller with nothing to add
// simply omits the argument.
TaxCalculationWarning warning(std::string code, std::string message, Json details = Json::object()) {
  return TaxCalculationWarning{.code = std::move(code),
                               .severity = TaxCalculationWarningSeverity::warning,
                               .message = std::move(message),
                               .details = std::move(details)};
}

}  // namespace

TaxCalculationReport TaxCalculationService::calculate(const TaxCalculationRequest& request,
                                                      const std::string& baseDirectory) {
  const TaxContext requested = normalizedContext(request);
  // The clock is read once and the year is handed on from here, so entity dates, rule packs and
  // report agree even when the call runs across New Year.
  const int64_t year = requested.taxYear ? *requested.taxYear : DateTime::now().year();
  const RmdReport rmd = buildRmdReport(requested, request, baseDirectory);
  const TaxableEntityBuildResult build = buildTaxableEntities(request, rmd, year);

  // The resolved year goes back into the context because `collectWarnings` calls
  // `taxYear.value()`, which throws when the request left the year out.
  TaxContext yearContext = requested.copyWith({.taxYear = year});
  // Ids from the build are added to those the request's context already names and do not replace
  // them.
  for (const auto& id : build.nonQualifiedDividendEntityIds) yearContext.nonQualifiedDividendEntityIds.insert(id);
  for (const auto& id : build.section199aQualifiedDividendEntityIds) {
    yearContext.section199aQualifiedDividendEntityIds.insert(id);
  }
  // The first normalisation ran before the year and these ids were set, so the completed copy is
  // normalised again before anything reads it.
  const TaxContext context = yearContext.normalized();

  const TaxRulePackRepository repository(baseDirectory);
  const TaxPluginRegistry registry({std::make_shared<const UsTaxJurisdictionPlugin>(repository)});
  // The calculation date is the last second of the tax year in UTC, which puts the entities' start
  // date of 1 January UTC before it.
  const auto taxes =
      registry.buildCalculator(context)->calculate(DateTime::utc(year, 12, 31, 23, 59, 59), build.entities);

  std::vector<TaxLineItem> lineItems;
  OrderedMap<ProjectionTaxKey, double> taxesByType;
  TaxOwnedTotals owned;
  double totalTaxOwed = 0;
  double amtImpact = 0;
  for (const auto& entity : taxes) {
    const auto* expense = dynCast<Expense>(entity.get());
    // The calculator can also return entities that are not expenses, such as the record of its
    // computation. They are no tax and must stay out of the totals.
    if (expense == nullptr) continue;
    const std::string& id = expense->id;
    const double value = expense->value;
    ProjectionTaxKey key = ProjectionPeriodSummaryBuilder::taxKeyFromId(id);
    // Expenses with the same key share one entry but keep their own line items: 300 and 200 under
    // one key give one entry of 500 and two items.
    taxesByType[key] += value;
    // The federal test goes by id and comes before the category tests, because ids such as
    // `usa_additional_medicare_tax` fall under the category `other`. A tax that matches no branch
    // still counts in `totalTaxOwed`.
    if (isFederalTaxEntityId(id)) {
      owned.federal += value;
      if (isFederalIncomeTaxEntityId(id)) owned.federalIncomeTaxOnly += value;
    } else if (key.category == ProjectionTaxCategory::stateIncome) {
      owned.state += value;
    } else if (key.category == ProjectionTaxCategory::localIncome) {
      owned.local += value;
    }
    lineItems.push_back(TaxLineItem{.id = id,
                                    .name = expense->name,
                                    .category = key.category,
                                    .amount = value,
                                    .jurisdictionCode = key.code,
                                    .rawLabel = key.id,
                                    .details = decodeExpenseDetails(expense->notes)});
    // This amount is a part of the federal totals, not an addition to them: the prefix also
    // matches `usa_federal_`, so it was counted there above.
    if (id.starts_with("usa_federal_amt_")) amtImpact += value;
    totalTaxOwed += value;
  }

  const TaxPaidAlreadyBreakdown paid{.withholding = build.withholding, .additionalPayments = 0};
  const double totalTaxPaidAlready = paid.withholding + paid.additionalPayments;

  // Uses the same entities and id sets as the calculator, so the breakdown describes the income
  // that was actually taxed.
  const auto income = UsaIncomeBreakdown::fromEntities(context.nonQualifiedDividendEntityIds, build.entities,
                                                       context.section199aQualifiedDividendEntityIds);
  // `longTermCapitalGains` takes the preferential income, which already holds the qualified
  // dividends. Adding `qualifiedDividends` to it would count them twice.
  TaxIncomeBreakdown incomeBreakdown{
      .ordinaryIncome = income->ordinaryIncome(),
      .earnedIncome = income->earnedIncome(),
      .earnedIncomeForSocialSecurity = income->earnedIncomeForSocialSecurity(),
      .earnedIncomeForMedicare = income->earnedIncomeForMedicare(),
      .shortTermCapitalGains = income->shortTermCapitalGains(),
      .longTermCapitalGains = income->preferentialIncome(),
      .qualifiedDividends = income->qualifiedDividends(),
      .qualifiedSection199aDividends = income->qualifiedSection199aDividends(),
      .nonQualifiedDividends = income->nonQualifiedDividends(),
      .taxableInterest = income->taxableInterest(),
  };
  for (const auto& [type, amount] : income->incomeTypeAmounts()) incomeBreakdown.incomeTypeAmounts[type] = amount;

  // Has to run before `lineItems` is moved into the report, since the state checks read the items.
  auto warnings = collectWarnings(context, context.filingStatus, lineItems, repository);
  // At most one of `amountDue` and `refundDue` is above zero. With 10000 owed and 0 paid, the
  // first is 10000 and the second is -10000 raised to 0.
  return TaxCalculationReport{
      .taxYear = year,
      .jurisdiction = context.jurisdictionKey(),
      .filingStatus = context.filingStatus,
      .incomeBreakdown = std::move(incomeBreakdown),
      .lineItems = std::move(lineItems),
      .taxesByType = std::move(taxesByType),
      .totalTaxOwed = totalTaxOwed,
      .totalTaxOwned = owned,
      .totalTaxPaidAlready = totalTaxPaidAlready,
      .paidAlreadyBreakdown = paid,
      .amountDue = floorAtZero(totalTaxOwed - totalTaxPaidAlready),
      .refundDue = floorAtZero(totalTaxPaidAlready - totalTaxOwed),
      .amtImpact = amtImpact,
      .rmd = rmd,
      .warnings = std::move(warnings),
  };
}

// The result can still lack a tax year; `calculate` fills it in afterwards.
TaxContext TaxCalculationService::normalizedContext(const TaxCalculationRequest& request) {
  // Everything of the request's context except its Medicare surcharge look-back.
  return request.taxContext.withIrmaaLookback(std::nullopt).normalized();
}

RmdReport TaxCalculationService::buildRmdReport(const TaxContext&, const TaxCalculationRequest&, const std::string&) {
  // Requests carry no accounts, so there are no required distributions to compute.
  return RmdReport{};
}

// Makes one income per input, in input order, and keeps the input's id, by which the context's
// dividend sets refer to it. The amount is entered as a yearly sum that is already in the tax
// year's money, so 50000 is taxed as 50000 without further inflation.
TaxCalculationService::TaxableEntityBuildResult TaxCalculationService::buildTaxableEntities(
    const TaxCalculationRequest& request, const RmdReport&, int64_t year) {
  TaxableEntityBuildResult result;
  for (const TaxableEntityInput& input : request.taxableEntities) {
    result.entities.push_back(std::make_shared<const Income>(IncomeParams{
        .flow = {.id = input.id,
                 .name = input.name,
                 .value = input.amount,
                 .annualAmount = input.amount,
                 .frequency = Frequency::annual,
                 .inflationAdjustedValue = input.amount,
                 .startDate = DateTime::utc(year, 1, 1),
                 .isInflationAdjusted = false},
        .type = input.incomeType,
        .sourceName = input.sourceName,
    }));
  }
  return result;
}

// Payroll taxes are tested here and the rest is left to the income tax check, so whatever passes
// that check is federal too. An id starting with `usa_medicare_tax` is federal but not federal
// income tax.
bool TaxCalculationService::isFederalTaxEntityId(std::string_view id) {
  for (std::string_view prefix :
       {"usa_social_security_tax", "usa_fica_social_security", "usa_medicare_tax", "usa_fica_medicare"}) {
    if (id.starts_with(prefix)) return true;
  }
  return isFederalIncomeTaxEntityId(id);
}

// The additional Medicare tax needs its own prefix: its id starts with neither `usa_federal_` nor
// `usa_medicare_tax`.
bool TaxCalculationService::isFederalIncomeTaxEntityId(std::string_view id) {
  return id.starts_with("usa_federal_") || id.starts_with("usa_additional_medicare_tax");
}

std::optional<Json> TaxCalculationService::decodeExpenseDetails(const std::optional<std::string>& notes) {
  if (!notes || notes->empty()) return std::nullopt;
  // Notes may be plain text. The `FormatError` this causes only means that there are no details;
  // other exceptions pass on to the caller.
  try {
    Json decoded = parseJsonDocument(*notes);
    // A valid array or number is dropped as well, because later code looks up details by key.
    if (!decoded.is_object()) return std::nullopt;
    return decoded;
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

std::vector<TaxCalculationWarning> TaxCalculationService::collectWarnings(const TaxContext& context,
                                                                          TaxFilingStatus filingStatus,
                                                                          const std::vector<TaxLineItem>& lineItems,
                                                                          const TaxRulePackRepository& repository) {
  const int64_t year = context.taxYear.value();
  std::vector<TaxCalculationWarning> warnings;

  std::shared_ptr<const TaxRulePack> federalPack;
  // Loads and projects the federal pack on the first call and reuses it for later users, so it is
  // not fetched here unless a contribution gets as far as the limit check.
  const auto catchUpPack = [&]() -> const TaxRulePack& {
    if (!federalPack) {
      const auto pack = repository.getRulePack(TaxJurisdictionKey::normalized("US", std::nullopt), year);
      // The pack found may be for another year than the one asked for. The factor spans the gap
      // from `pack->year` to `year`.
      federalPack = projectTaxRulePack(pack, year, context.taxInflationFactorFor(pack->year, year));
    }
    return *federalPack;
  };
  // A user gets at most one warning from this loop: the first check needs no 401(k) contribution,
  // the second needs one.
  for (const auto& [userId, contributions] : context.perUserRetirementContributions) {
    const double ira = contributionOf(contributions, RetirementContributionType::traditionalIra);
    const double k401 = contributionOf(contributions, RetirementContributionType::traditional401k);
    // Any 401(k) contribution above zero proves that the user takes part in a workplace plan, so
    // coverage is then known.
    if (ira > 0 && !(k401 > 0)) {
      warnings.push_back(warning("ira_coverage_unknown",
                                 "IRA workplace-plan coverage is missing for " + userId +
                                     ". The deduction assumes no coverage unless contributions prove participation; "
                                     "provide perUserRetirementEligibility to apply the correct income phaseout.",
                                 {{"userId", userId}}));
    }
    // Stays empty without an account context or when the user is not in it. The catch-up check is
    // then skipped without a warning.
    std::optional<int64_t> age;
    if (context.userAccountContext) {
      if (const auto user = context.userAccountContext->byId(userId)) age = user->ageAtYearEnd(year);
    }
    // These tests come before `catchUpPack()` so that the pack is loaded only when its limit
    // matters. `!age` must stand before `*age`, which needs a value.
    if (!(k401 > 0) || year < rothCatchUpFirstYear || !age || *age < catchUpAge) continue;
    const TaxRulePack& pack = catchUpPack();
    if (!pack.retirement || !pack.retirement->traditional401k()) continue;
    // Only the part above the base limit is a catch-up contribution. With a limit of 23500, a
    // contribution of 30000 warns and one of exactly 23500 does not.
    if (k401 > pack.retirement->traditional401k()->limit) {
      warnings.push_back(warning("roth_catch_up_wages_unknown",
                                 "Prior-year employer FICA wages are missing for " + userId +
                                     ". Mandatory Roth catch-up eligibility cannot be determined.",
                                 {{"userId", userId}, {"requiredPriorYear", year - 1}}));
    }
  }

  for (const TaxLineItem& item : lineItems) {
    // The flag comes from the notes of the tax itself, so no state code is compared here.
    if (detailIsTrue(item, "capitalGainsDeductionEstimated")) {
      warnings.push_back(warning("washington_deduction_projected",
                                 "Washington capital-gains deduction is projected from the latest published 2025 "
                                 "amount; it is not an official later-year figure."));
    }
  }

  if (const auto& locality = context.residency.localityCode) {
    // A blank state reads as no state.
    std::optional<std::string> state = context.residency.regionCode;
    if (state && state->empty()) state.reset();
    const auto localKey = context.localJurisdictionKey();
    // Without a key the locality does not fit the state, as with NY-NYC and CA. A locality that
    // has a key can still be unknown to the repository, which the other branch reports, so only
    // one of the two warnings arises.
    if (!localKey) {
      Json details = {{"localityCode", *locality}};
      if (state) details["stateCode"] = *state;
      warnings.push_back(warning("local_jurisdiction_state_mismatch",
                                 "Locality " + *locality +
                                     " was ignored because it is not a locality of the residence state " +
                                     state.value_or("(none)") + ". No local income tax was computed.",
                                 std::move(details)));
    } else if (!repository.supports(localKey->region(), localKey->locality())) {
      warnings.push_back(warning("local_jurisdiction_unsupported",
                                 "Locality " + *locality +
                                     " is not a supported local income tax jurisdiction. No local income tax was "
                                     "computed.",
                                 {{"localityCode", *locality}}));
    }
  }

  for (const TaxLineItem& item : lineItems) {
    // Past this line `item.details` holds a value, which the code below relies on when it
    // dereferences it.
    if (!detailIsTrue(item, "payrollTaxDeductionConservativeOwnerFallback")) continue;
    const std::string state = item.jurisdictionCode.value_or("");
    Json details = Json::object();
    if (!state.empty()) details["stateCode"] = state;
    details["lineItemId"] = item.id;
    details["filingStatus"] = configKey(filingStatus);
    // A missing or null amount is left out of the warning instead of being written as null.
    const auto applied = item.details->find("payrollTaxDeductionApplied");
    if (applied != item.details->end() && !applied->is_null()) details["payrollTaxDeductionApplied"] = *applied;
    warnings.push_back(warning(
        "state_payroll_tax_deduction_owner_fallback",
        "State payroll-tax deduction for " + (state.empty() ? std::string("this state") : state) +
            " was computed using a conservative fallback because one or more income entries lacked `ownerId`. For "
            "joint filers with two earners this typically under-applies the per-person deduction cap. Set "
            "`ownerId` on each income entity to match the earning user.",
        std::move(details)));
  }
  return warnings;
}

}  // namespace kestrova::engine
