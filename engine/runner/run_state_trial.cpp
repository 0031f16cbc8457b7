/*
 * Lets a trial run on the run's own state and then puts that state back. The constructor notes the
 * list lengths and flags before it changes the flags, and the destructor cuts the lists and
 * restores the flags. Changes to entries are left to the entries_ member, which is destroyed after
 * the destructor's body has run.
 */
#include "engine/runner/run_state_trial.h"

#include <vector>

namespace kestrova::engine {
namespace {

template <typename T>
void cutTo(std::vector<T>& list, size_t length) {
  // A list of 3 cut to 1 loses its last two; a shorter list is left alone.
  if (list.size() > length) list.erase(list.begin() + static_cast<std::ptrdiff_t>(length), list.end());
}

}  // namespace

RunStateTrial::RunStateTrial(RunState& state, EntityTrialLog& log, bool previewCopy)
    : state_(state),
      before_{.periodDerived = state.periodDerived.size(),
              .periodTaxEntities = state.periodTaxEntities.size(),
              .periodYields = state.periodYields.size(),
              .yieldSources = state.yieldSources.size(),
              .periodExpenses = state.periodExpenses.size(),
              .periodIncomes = state.periodIncomes.size(),
              .keepDetail = state.keepDetail,
              .keepEntityDetails = state.keepEntityDetails,
              .yieldsAsFigures = state.yieldsAsFigures,
              .previewCopy = state.previewCopy},
      entries_(state.entities, log) {
  // The initializer list has already read the flags into before_, so they can be overwritten here.
  state.keepDetail = false;
  state.keepEntityDetails = false;
  state.yieldsAsFigures = false;
  state.previewCopy = previewCopy;
}

RunStateTrial::~RunStateTrial() {
  cutTo(state_.periodDerived, before_.periodDerived);
  cutTo(state_.periodTaxEntities, before_.periodTaxEntities);
  cutTo(state_.periodYields, before_.periodYields);
  state_.yieldSources.cutTo(before_.yieldSources);
  cutTo(state_.periodExpenses, before_.periodExpenses);
  cutTo(state_.periodIncomes, before_.periodIncomes);
  state_.keepDetail = before_.keepDetail;
  state_.keepEntityDetails = before_.keepEntityDetails;
  state_.yieldsAsFigures = before_.yieldsAsFigures;
  state_.previewCopy = before_.previewCopy;
}

}  // namespace kestrova::engine
