/*
 * Builds, copies and writes plans, and asks their generators for values. Writing checks the Roth
 * conversion ids, turns the generators into the assumptions section and then adds the other
 * sections in a fixed order, leaving out several that are empty. The three policy pointers must be
 * set before a plan is written, because the writer follows them without a test. Copies share the
 * policies, generators and list items they did not replace.
 */
#include "engine/plan/financial_plan.h"

#include <unordered_set>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/plan/plan_income_expense_json.h"

namespace kestrova::engine {
namespace {

// Blankness is judged on the trimmed id but repetition on the id as stored, so "a" and "a " may
// stand side by side while "   " is refused.
void checkRothConversionIds(const std::vector<RothConversionStrategyPtr>& strategies) {
  std::unordered_set<std::string> seen;
  for (const auto& strategy : strategies) {
    if (trim(strategy->strategyId).empty()) throw StateError("Roth conversion strategy ids must not be empty.");
    // insert reports false in `second` when the id is already in the set.
    if (!seen.insert(strategy->strategyId).second) {
      throw StateError(fmt::format("Duplicate Roth conversion strategy id \"{}\".", strategy->strategyId));
    }
  }
}

// Sections are keyed by kind, so of two generators of one kind the later value wins, in the place
// the first one took: inflation 0.02, growth 0.06, inflation 0.04 writes inflation 0.04, then
// growth 0.06.
Json assumptionsJson(const FinancialPlan& plan) {
  Json assumptions = Json::object();
  for (const auto& generator : plan.assumptionGenerators) {
    // A stored generator knows its kind without drawing, so writing never moves a seeded
    // run's random stream.
    if (const auto* stored = dynamic_cast<const JsonAssumptionGenerator*>(generator.get())) {
      if (const auto key = planAssumptionKey(stored->assumptionType()))
        assumptions[std::string(*key)] = stored->toJson();
      continue;
    }
    // A generator without a stored form is written as a bare number, its rate for the one year
    // from the plan start. Unlike the branch above, this does call generate, which may change the
    // generator.
    const FinancialAssumption value = generator->generate(plan.startDate, TimeSpan::year());
    if (const auto key = planAssumptionKey(value.kind)) assumptions[std::string(*key)] = value.annualRate;
  }
  return assumptions;
}

template <typename Ptr, typename Write>
Json listJson(const std::vector<Ptr>& items, Write write) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(write(*item));
  return list;
}

}  // namespace

// These names are also spelled out in the decoder's table of defaults, so a renamed key must
// change there too. The switch has no default label, which lets a compiler warn about a kind that
// was not given a case; the last return covers a value outside the enumerators.
std::optional<std::string_view> planAssumptionKey(AssumptionKind kind) {
  switch (kind) {
    case AssumptionKind::salaryRaiseRate: return "salaryRaiseRate";
    case AssumptionKind::bondInterestYield: return "bondInterestYield";
    case AssumptionKind::bondYield: return "bondYield";
    case AssumptionKind::cashInterestRate: return "cashInterestRate";
    case AssumptionKind::dividendYield: return "dividendYield";
    case AssumptionKind::capitalGrowthRate: return "capitalGrowthRate";
    case AssumptionKind::inflation: return "inflation";
    case AssumptionKind::dividendReinvestFlag: return std::nullopt;
  }
  return std::nullopt;
}

// The policies are set here because a null one would make toJson fail; lists, milestones and the
// rmd rule start out empty.
FinancialPlan FinancialPlan::empty(std::string id, std::string name, DateTime startDate, DateTime endDate) {
  return FinancialPlan{
      .id = std::move(id),
      .name = std::move(name),
      .startDate = startDate,
      .endDate = endDate,
      .taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(),
      .incomePolicy = std::make_shared<const IncomeDepositPolicy>(),
      .cashManagementPolicy = std::make_shared<const CashManagementPolicy>(),
  };
}

// Null or unset means keep, so a patch can't remove the projection view settings once a plan has
// them. A list can be cleared, by patching it with an empty vector.
FinancialPlan FinancialPlan::copyWith(const FinancialPlanPatch& patch) const {
  FinancialPlan copy = *this;
  if (patch.id) copy.id = *patch.id;
  if (patch.name) copy.name = *patch.name;
  if (patch.startDate) copy.startDate = *patch.startDate;
  if (patch.endDate) copy.endDate = *patch.endDate;
  if (patch.assumptionGenerators) copy.assumptionGenerators = *patch.assumptionGenerators;
  if (patch.taxPolicy) copy.taxPolicy = patch.taxPolicy;
  if (patch.incomes) copy.incomes = *patch.incomes;
  if (patch.expenses) copy.expenses = *patch.expenses;
  if (patch.autoInvestments) copy.autoInvestments = *patch.autoInvestments;
  if (patch.cashManagementPolicy) copy.cashManagementPolicy = patch.cashManagementPolicy;
  if (patch.rothConversionStrategies) copy.rothConversionStrategies = *patch.rothConversionStrategies;
  if (patch.milestones) copy.milestones = *patch.milestones;
  if (patch.socialSecurityBenefits) copy.socialSecurityBenefits = *patch.socialSecurityBenefits;
  if (patch.irmaaMagiHistory) copy.irmaaMagiHistory = *patch.irmaaMagiHistory;
  if (patch.projectionViewSettings) copy.projectionViewSettings = patch.projectionViewSettings;
  return copy;
}

Json FinancialPlan::toJson() const {
  // Checked before anything else, so a plan with bad ids throws before a generator is asked for a
  // value.
  checkRothConversionIds(rothConversionStrategies);
  Json assumptions = assumptionsJson(*this);

  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  // Finer parts of a date are lost, rounding down: 500 microseconds before the epoch is written as
  // -1.
  json["startDate"] = startDate.millisecondsSinceEpoch();
  json["endDate"] = endDate.millisecondsSinceEpoch();
  json["assumptions"] = std::move(assumptions);
  json["cashManagementPolicy"] = cashManagementPolicy->toJson();
  json["execution"] = Json{{"precision", precision.toJson()}};
  json["incomes"] = listJson(incomes, incomeToPlanJson);
  json["expenses"] = listJson(expenses, expenseToPlanJson);
  json["autoInvestments"] = listJson(autoInvestments, [](const AutoInvestment& a) { return a.toJson(); });
  // One policy object fills two sections, its tax part here and the rest of its document under
  // "expensePolicy".
  json["taxPolicy"] = taxPolicy->toTaxPolicyJson();
  json["expensePolicy"] = taxPolicy->toJson();
  if (rmdWithdrawalRule) json["rmdWithdrawalRule"] = rmdWithdrawalRule->toJson();
  json["rothConversions"] =
      listJson(rothConversionStrategies, [](const RothConversionStrategy& s) { return s.toJson(); });
  json["incomePolicy"] = incomePolicy->toJson();
  if (!milestones.users.empty()) json["milestones"] = milestones.toJson();
  if (!socialSecurityBenefits.isEmpty()) json["socialSecurity"] = socialSecurityBenefits.toJson();
  if (!irmaaMagiHistory.empty()) {
    Json history = Json::array();
    for (const auto& entry : irmaaMagiHistory) history.push_back(entry.toJson());
    json["irmaaMagiHistory"] = std::move(history);
  }
  if (projectionViewSettings) json["projectionView"] = projectionViewSettings->toJson();
  return json;
}

std::vector<IncomePtr> FinancialPlan::effectiveIncomes() const {
  if (socialSecurityBenefits.isEmpty()) return incomes;
  // The plan's own list stays as it is; the benefits' incomes go onto a copy. Note that toIncomes
  // takes the end date first.
  std::vector<IncomePtr> result = incomes;
  for (auto& income : socialSecurityBenefits.toIncomes(endDate, startDate)) result.push_back(std::move(income));
  return result;
}

FinancialSnapshot FinancialPlan::startSnapshot() const {
  return initialSnapshot ? *initialSnapshot : FinancialSnapshot{.date = startDate};
}

std::vector<FinancialAssumption> FinancialPlan::generateAssumptions(const DateTime& date,
                                                                    const TimeSpan& timeSpan) const {
  std::vector<FinancialAssumption> values;
  generateAssumptionsInto(date, timeSpan, values);
  return values;
}

void generateAssumptionsInto(std::span<const AssumptionGeneratorPtr> generators, const DateTime& date,
                             const TimeSpan& timeSpan, std::vector<FinancialAssumption>& values) {
  // Clearing keeps the vector's capacity, so a caller that passes the same vector again and again
  // avoids new allocations. If a generator throws, the vector is left with the values made before
  // it.
  values.clear();
  values.reserve(generators.size());
  for (const auto& generator : generators) values.push_back(generator->generate(date, timeSpan));
}

void FinancialPlan::generateAssumptionsInto(const DateTime& date, const TimeSpan& timeSpan,
                                            std::vector<FinancialAssumption>& values) const {
  // The namespace is needed: inside the class the member of the same name hides the free function.
  engine::generateAssumptionsInto(assumptionGenerators, date, timeSpan, values);
}

std::string FinancialPlan::toString() const {
  return fmt::format("FinancialPlan(id: {}, name: {}, period: {}-{})", id, name, startDate.year(), endDate.year());
}

}  // namespace kestrova::engine
