#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// Bounds on what a plan or a household from outside the app (an assistant's commit, a backup)
// may hold. No real household comes near them; they keep a hostile or damaged document from
// costing minutes and gigabytes at every start and every projection.
namespace documentlimits {
// Names of plans, household members, accounts and recorded entities, in Unicode characters.
inline constexpr size_t maxNameCharacters = 200;
// A plan's end year at most this many years after its start year.
inline constexpr int64_t maxPlanYears = 150;
// The highest age the longevity editors offer.
inline constexpr int64_t maxLongevityAge = 120;
// Incomes and expenses of one plan together. A projection costs about half a millisecond per item
// and a simulation's 500 runs several hundred times that: at this bound a plan still projects in
// a fraction of a second, while tens of thousands of items took minutes and gigabytes.
inline constexpr size_t maxPlanItems = 1'000;
// Incomes and expenses of a plan the app projects, however it came: a projection with detailed
// snapshots keeps about 340 KB per monthly item over 40 years, so a plan stored before outside
// plans were bounded, or built item by item, fails at this bound instead of taking the app's
// memory at every start; it still lists and can be trimmed or deleted.
inline constexpr size_t maxProjectedPlanItems = 5'000;
// Household members are born within these years, both included: with the longevity bound, a
// plan's horizon stays within a few centuries.
inline constexpr int64_t earliestBirthYear = 1900;
inline constexpr int64_t latestBirthYear = 2200;
// A plan and its members' retirements lie within the earliest birth year and the last year the
// latest-born member may live.
inline constexpr int64_t latestPlanYear = latestBirthYear + maxLongevityAge;
}  // namespace documentlimits

// A document past one of the bounds; the message says which. A format error, so that a reader
// reports it as it reports any other document it cannot take.
class DocumentLimitExceeded : public engine::FormatError {
 public:
  using engine::FormatError::FormatError;
  const char* typeName() const noexcept override { return "DocumentLimitExceeded"; }
};

// Each throws DocumentLimitExceeded for the first bound the value breaks.
void requireWithinLimits(const engine::FinancialPlan& plan);
// The same for a plan document stored as it came, with `plan` decoded from it: the document's
// dates and members' milestones are checked as written too, since the decoder repairs the ones it
// cannot use (an end before the start, a longevity of 1e308) away from the plan alone.
void requireWithinLimits(const engine::Json& document, const engine::FinancialPlan& plan);
void requireWithinLimits(const engine::UserAccountContext& household);
void requireWithinLimits(const engine::CurrentFinancialState& state);
// DocumentLimitExceeded when the plan has more items than a projection takes.
void requireProjectable(const engine::FinancialPlan& plan);
// `subject` opens the message: `Financial entity "e1"`.
void requireNameWithinLimit(std::string_view name, std::string_view subject);

}  // namespace kestrova::app
