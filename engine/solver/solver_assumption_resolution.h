#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/financial_plan.h"
#include "engine/solver/solver_constraint.h"
#include "engine/solver/solver_result_records.h"

// Which market and inflation assumptions a candidate simulation holds at constants, and the
// assumptions a solver answer reports.
namespace kestrova::engine {

// The rate a stored generator's params give: "value", else "mean"; none for a generator without
// a stored form or without a number there.
std::optional<double> storedGeneratorRate(const FinancialAssumptionGenerator& generator);

// The constant generator of `kind` at `rate` (inflation based at `date`); none for the
// dividend reinvestment flag.
AssumptionGeneratorPtr constantGeneratorFor(AssumptionKind kind, const DateTime& date, double rate);

// The plan's random generators held at their means, in plan order.
std::vector<AssumptionGeneratorPtr> deterministicAssumptionOverrides(const FinancialPlan& plan);

// The factory's "assumptions" read as a plan reads them, random ones held at their means.
// ArgumentError "The deterministic solver pre-solve cannot resolve the mean for <type>." when a
// random one has none.
std::vector<AssumptionGeneratorPtr> deterministicFactoryAssumptionOverrides(const Json& simulatorParams,
                                                                            const DateTime& startDate);

// The assumption kinds a resampled-history simulation takes from market history. TypeError for
// an "includeInflation" or "includeCapitalGrowth" that is not a flag.
std::set<AssumptionKind> historicallySourcedAssumptions(const Json& simulatorParams);

// The plan's random assumptions that history does not supply, held at their means.
std::vector<AssumptionGeneratorPtr> historicalAssumptionOverrides(const FinancialPlan& plan,
                                                                  const Json& simulatorParams);

// The scenario overrides of these generators: one stored document per assumption key, a later
// generator replacing an earlier one.
Json assumptionOverridesToJson(const std::vector<AssumptionGeneratorPtr>& generators);

// The highest success rate the constraints ask for: a never-depletes constraint asks for 1.0;
// 0.9 without constraints.
double resolveMinSuccessRate(const std::vector<SolverConstraint>& constraints);

// The rates and deviations of the plan, then of the factory's "assumptions", then of the
// overrides, each later one winning.
ResolvedSolverAssumptions resolveSolverAssumptions(const std::vector<SolverConstraint>& constraints,
                                                   const FinancialPlan& plan,
                                                   const std::vector<AssumptionGeneratorPtr>& overrides = {},
                                                   const Json& simulatorParams = Json::object());

}  // namespace kestrova::engine
