/*
 * Shared guards that pass silently or throw: two over id lists, one that tries a variable at both
 * ends of its domain.
 */
#include "engine/solver/solver_variable_checks.h"

#include <unordered_set>

#include "engine/base/errors.h"

namespace kestrova::engine {

void rejectDuplicates(const std::vector<std::string>& ids, std::string_view label) {
  std::unordered_set<std::string> seen;
  for (const auto& id : ids) {
    // insert gives false in second for an id already held, so a, b, a throws at the third id.
    if (!seen.insert(id).second) throw ArgumentError(std::string(label) + " contains a duplicate: " + id);
  }
}

void rejectMissingIds(const std::vector<std::string>& ids, const std::vector<std::string>& presentIds,
                      std::string_view messageStart) {
  const std::unordered_set<std::string> present(presentIds.begin(), presentIds.end());
  std::string missing;
  for (const auto& id : ids) {
    if (present.contains(id)) continue;
    // The separator waits until an id is held: b and d missing give "b, d".
    if (!missing.empty()) missing += ", ";
    missing += id;
  }
  if (!missing.empty()) throw ArgumentError(std::string(messageStart) + missing);
}

void tryApplyAtDomainEnds(const SolverVariable& variable, const SolverMutationContext& context) {
  // The resulting plans are dropped; only a throw matters.
  variable.apply(context, variable.domain().min);
  variable.apply(context, variable.domain().max);
}

}  // namespace kestrova::engine
