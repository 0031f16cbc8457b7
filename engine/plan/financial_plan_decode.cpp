// The tolerant reader of the plan document: every section is either read by code that tests
// each value first or wrapped in a recovery, so no document makes it fail.
#include <cmath>

#include "engine/base/json_document.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"
#include "engine/plan/auto_investment_decoder.h"
#include "engine/plan/cash_policy_registry.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/decoder_field_readers.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/plan_income_expense_json.h"
#include "engine/plan/plan_keyed_sections_decoder.h"
#include "engine/plan/plan_policy_decoding.h"
#include "engine/plan/roth_conversion_decoder.h"

namespace kestrova::engine {
namespace {

using plandecode::present;

// The trimmed text under `key`, else the trimmed recovery value, else `fallback`; the two
// fallbacks record `message` on `path`.
std::string recoverText(const Json& document, const char* key, const std::optional<std::string>& recovered,
                        const char* fallback, const char* path, std::string_view message, PlanDecodeContext& context) {
  // A value of the wrong type is treated like a missing or blank one. With "id": 42 and a recovery
  // id of "  row-7 " the result is "row-7" and one warning.
  const Json* value = present(document, key);
  if (value != nullptr && value->is_string()) {
    std::string text = trim(value->get<std::string>());
    if (!text.empty()) return text;
  }
  context.warn(path, message);
  if (recovered) {
    std::string text = trim(*recovered);
    if (!text.empty()) return text;
  }
  return fallback;
}

// Takes the year in UTC and runs to the end of the thirtieth year after it: a start of 2030-05-01
// gives 2060-12-31.
DateTime thirtyYearsAfter(const DateTime& start) {
  return DateTime::utc(start.toUtc().year() + 30, 12, 31);
}

// The product default that replaces an unreadable assumption, or none for keys without one.
AssumptionGeneratorPtr productDefaultFor(const std::string& key, const DateTime& startDate) {
  // Pairs document keys with kinds; the names must match those planAssumptionKey writes, or an
  // unreadable value would be dropped instead of replaced.
  static const std::pair<std::string_view, AssumptionKind> defaultedKeys[] = {
      {"inflation", AssumptionKind::inflation},         {"capitalGrowthRate", AssumptionKind::capitalGrowthRate},
      {"dividendYield", AssumptionKind::dividendYield}, {"cashInterestRate", AssumptionKind::cashInterestRate},
      {"bondYield", AssumptionKind::bondYield},         {"bondInterestYield", AssumptionKind::bondInterestYield},
  };
  // Salary raises have their own default of zero and don't go through the default generators
  // below.
  if (key == "salaryRaiseRate") return std::make_shared<ConstantSalaryRaiseRateGenerator>(0.0);
  for (const auto& [name, kind] : defaultedKeys) {
    if (key != name) continue;
    // The match is made on assumptionType, which draws nothing from a random source. If no default
    // has the kind, the search ends in null and the caller drops the entry.
    for (auto& generator : defaultAssumptionGenerators(startDate)) {
      if (generator->assumptionType() == kind) return generator;
    }
  }
  return nullptr;
}

// The bond interest yield of documents written before it had a key of its own, taken from
// their bond yield and never negative.
double legacyBondInterestYield(const Json& assumptions) {
  constexpr double fallback = 0.035;
  const Json* bondYield = present(assumptions, "bondYield");
  if (bondYield == nullptr) return fallback;
  // An infinite or NaN yield is no usable number, in this form as in the object forms below.
  if (bondYield->is_number()) {
    // A finite yield below zero becomes zero, so -0.02 gives 0.0, since a bond interest yield must
    // not be negative.
    return jsonread::isFiniteNumber(*bondYield) ? std::max(jsonread::toDouble(*bondYield), 0.0) : fallback;
  }
  if (!bondYield->is_object()) return fallback;
  const Json* params = present(*bondYield, "params");
  // Accepts both {"type": ..., "params": {"mean": 0.04}} and an object that holds the rate fields
  // itself.
  const Json& source = params != nullptr && params->is_object() ? *params : *bondYield;
  // The first of these keys that is present decides. If its value is no finite number the result
  // is the fallback, even when a later key holds a good one: "value": "x" with "mean": 0.04 gives
  // 0.035.
  for (const char* key : {"value", "annualRate", "mean"}) {
    const Json* candidate = present(source, key);
    if (candidate == nullptr) continue;
    if (jsonread::isFiniteNumber(*candidate)) {
      return std::max(jsonread::toDouble(*candidate), 0.0);
    }
    return fallback;
  }
  return fallback;
}

// Reads the entries in document order, replaces or drops the unreadable ones, and then makes sure
// there is a bond interest yield. Needs the repaired start date, which the marshaller and the
// defaults are built from.
std::vector<AssumptionGeneratorPtr> decodeAssumptions(const Json& document, const DateTime& startDate,
                                                      PlanDecodeContext& context) {
  const Json assumptions = plandecode::readStringKeyedMap(present(document, "assumptions"));
  // A plan's own random generators share a source seeded from entropy; a seeded run builds fresh
  // generators from the plan's document with its own source.
  const AssumptionMarshaller marshaller =
      buildDefaultAssumptionMarshaller(startDate, std::make_shared<SharedRandomSource>());
  std::vector<AssumptionGeneratorPtr> generators;
  for (const auto& [key, value] : assumptions.items()) {
    try {
      // Each entry is parsed as a document of its own, so one that throws costs none of the
      // others.
      for (auto& generator : marshaller.parseAssumptions(Json{{key, value}})) {
        // The reinvestment flag is accepted but not kept: it has no key in the written document,
        // so it would be lost at the next write.
        if (generator->assumptionType() != AssumptionKind::dividendReinvestFlag) generators.push_back(generator);
      }
    } catch (...) {
      // Whatever was thrown, the entry ends as a default or as nothing, with a warning on its own
      // path in both cases.
      const std::string path = "plan.assumptions." + key;
      if (auto fallback = productDefaultFor(key, startDate)) {
        generators.push_back(std::move(fallback));
        context.warn(path, decodemsg::productDefaultAssumption);
      } else {
        context.warn(path, decodemsg::unsupportedAssumption);
      }
    }
  }
  const bool hasBondInterestYield = std::any_of(generators.begin(), generators.end(), [](const auto& generator) {
    return generator->assumptionType() == AssumptionKind::bondInterestYield;
  });
  // Runs after the loop because the key may stand anywhere in the section. An unreadable
  // bondInterestYield has already been given its default there, so it does not come here. No
  // warning is recorded, and the yield is taken from the document's bondYield, not from a default
  // that replaced it.
  if (!hasBondInterestYield) {
    generators.push_back(std::make_shared<ConstantBondInterestYieldGenerator>(legacyBondInterestYield(assumptions)));
  }
  return generators;
}

std::shared_ptr<const CashManagementPolicy> decodeCashPolicy(const Json& document, PlanDecodeContext& context) {
  // A missing policy gives this default without a warning, while one that is present but can't be
  // decoded gives it with one.
  const auto fallback = std::make_shared<const CashManagementPolicy>();
  const Json* value = present(document, "cashManagementPolicy");
  if (value == nullptr) return fallback;
  return context.recover("plan.cashManagementPolicy", fallback,
                         [&] { return CashPolicyRegistry::instance().decode(plandecode::stringKeyedObject(*value)); });
}

// An "execution" or "precision" of the wrong shape quietly reads as real precision. A precision
// object that fromJson refuses, such as an interval of 5 months, gives the same result but is
// recorded as a warning.
PlanExecutionPrecision decodePrecision(const Json& document, PlanDecodeContext& context) {
  return context.recover("plan.execution.precision", PlanExecutionPrecision::real(), [&] {
    const Json execution = plandecode::readStringKeyedMap(present(document, "execution"));
    const Json* precision = present(execution, "precision");
    return precision != nullptr && precision->is_object() ? PlanExecutionPrecision::fromJson(*precision)
                                                          : PlanExecutionPrecision::real();
  });
}

std::optional<ProjectionViewSettings> decodeProjectionView(const Json& document, PlanDecodeContext& context) {
  // The fallback is spelled as an empty optional so that it has the same type as the lambda's
  // result. A view that is no object is ignored without a warning; one that fromJson refuses is
  // recorded.
  return context.recover("plan.projectionView", std::optional<ProjectionViewSettings>(),
                         [&]() -> std::optional<ProjectionViewSettings> {
                           const Json* view = present(document, "projectionView");
                           if (view == nullptr || !view->is_object()) return std::nullopt;
                           return ProjectionViewSettings::fromJson(*view);
                         });
}

// Handed to parseListItems so that the shared list code can get at the id of an income or an
// expense.
template <typename Item>
std::optional<std::string> idOf(const std::shared_ptr<const Item>& item) {
  return item->id;
}

}  // namespace

FinancialPlanDecodeResult FinancialPlan::decode(const Json& input, const PlanDecodeRecovery& recovery) {
  // Parsed documents keep within the nesting limit; one built in code beyond it is read without
  // what lies beyond, which holds nothing the decoder reads but would make its copies recurse
  // without bound.
  if (input.is_object() && jsonNesting(input) > maxJsonNesting) return decode(cutJsonNesting(input), recovery);
  // Input that is no object is read as {}, so the result is the recovered plan. The object is
  // static so that the reference below can bind to it without copying a valid input.
  static const Json emptyObject = Json::object();
  const Json& document = input.is_object() ? input : emptyObject;
  PlanDecodeContext context;
  // Gives the fallback start, 1 January of the current UTC year, when neither the document nor the
  // caller has a date.
  const DateTime clock = DateTime::now().toUtc();

  std::string id = recoverText(document, "id", recovery.id, "recovered-plan", "plan.id",
                               decodemsg::recoveredPlanIdentifier, context);
  std::string name = recoverText(document, "name", recovery.name, "Recovered Plan", "plan.name",
                                 decodemsg::recoveredPlanName, context);
  const DateTime startFallback = recovery.startDate ? recovery.startDate->toUtc() : DateTime::utc(clock.year(), 1, 1);
  // The start must be settled before the end, because the end's fallback and the horizon check are
  // both measured from it.
  const DateTime startDate = context.recoverDate(present(document, "startDate"), "plan.startDate", startFallback);
  const DateTime endFallback = recovery.endDate ? recovery.endDate->toUtc() : thirtyYearsAfter(startDate);
  DateTime endDate = context.recoverDate(present(document, "endDate"), "plan.endDate", endFallback);
  // The end must lie strictly after the start, wherever it came from. With a start of 2025-01-01,
  // no stored end and a recovery end of 2020-01-01, the end becomes 2055-12-31 and plan.endDate is
  // warned about twice.
  if (!endDate.isAfter(startDate)) {
    context.warn("plan.endDate", decodemsg::thirtyYearHorizon);
    endDate = thirtyYearsAfter(startDate);
  }

  // Starting from an empty plan means the fields not set below, such as the start snapshot, hold
  // their defaults.
  FinancialPlan plan = empty(std::move(id), std::move(name), startDate, endDate);
  plan.assumptionGenerators = decodeAssumptions(document, startDate, context);
  auto policies = plandecode::decodePlanPolicies(document, context);
  plan.taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(std::move(policies.expensePolicy));
  // Without a rule the pointer stays null, which is what tells the writer to leave the section
  // out.
  if (policies.rmdWithdrawalRule) {
    plan.rmdWithdrawalRule = std::make_shared<const WithdrawalRule>(std::move(*policies.rmdWithdrawalRule));
  }
  plan.incomePolicy = std::make_shared<const IncomeDepositPolicy>(std::move(policies.incomePolicy));
  plan.cashManagementPolicy = decodeCashPolicy(document, context);
  plan.precision = decodePrecision(document, context);
  // Each element is decoded with its own path, so a warning can name the exact field, such as
  // plan.incomes[0].annualAmount.
  plan.incomes = plandecode::parseListItems<IncomePtr>(
      present(document, "incomes"), "plan.incomes", context,
      [&](const Json& element, const std::string& path) { return decodePlanIncome(element, path, context); },
      idOf<Income>);
  plan.expenses = plandecode::parseListItems<ExpensePtr>(
      present(document, "expenses"), "plan.expenses", context,
      [&](const Json& element, const std::string& path) { return decodePlanExpense(element, path, context); },
      idOf<Expense>);
  plan.autoInvestments = plandecode::decodeAutoInvestments(present(document, "autoInvestments"), context);
  plan.rothConversionStrategies = plandecode::decodeRothConversions(present(document, "rothConversions"), context);
  plan.milestones = decodePlanMilestones(present(document, "milestones"), context);
  plan.socialSecurityBenefits = decodeSocialSecurity(present(document, "socialSecurity"), context);
  plan.irmaaMagiHistory = decodeIrmaaHistory(present(document, "irmaaMagiHistory"), context);
  plan.projectionViewSettings = decodeProjectionView(document, context);
  // The sections above are read in a fixed order, and callers may see it in the order of the
  // warnings; the tests compare whole lists.
  return {std::move(plan), context.warnings()};
}

}  // namespace kestrova::engine
