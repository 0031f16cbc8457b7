/*
 * Holds the search, category, open entry and overview path of the help page. Each operation copies
 * the current state, changes the copy and publishes it whole. Operations that change the list or
 * the open entry start from a copy with the entry closed, while the detail and path toggles keep
 * the entry as it is.
 */
#include "app/state/help/help_faq_state_provider.h"

#include "app/reactive/ref.h"

namespace kestrova::app {
namespace {

// The same state with no entry open.
HelpFaqState withEntryClosed(HelpFaqState state) {
  state.expandedEntryId.reset();
  state.showDetail = false;
  return state;
}

}  // namespace

HelpFaqState HelpFaqStateNotifier::build(reactive::Ref& ref) {
  // Keeps the state when the last listener goes away, as happens when the page closes.
  ref.keepAlive();
  return {};
}

void HelpFaqStateNotifier::updateQuery(const std::string& query) {
  HelpFaqState next = withEntryClosed(state());
  next.query = query;
  setState(std::move(next));
}

void HelpFaqStateNotifier::selectCategory(std::optional<FaqCategory> category) {
  HelpFaqState next = withEntryClosed(state());
  next.category = category;
  setState(std::move(next));
}

void HelpFaqStateNotifier::toggleEntry(const std::string& entryId) {
  // With no entry open the comparison is false, so the entry opens. Toggling a second entry while
  // one is open switches to it with its detail hidden.
  const bool closesTheOpenEntry = state().expandedEntryId == entryId;
  HelpFaqState next = withEntryClosed(state());
  if (!closesTheOpenEntry) {
    next.expandedEntryId = entryId;
  }
  setState(std::move(next));
}

void HelpFaqStateNotifier::toggleDetail() {
  HelpFaqState next = state();
  next.showDetail = !next.showDetail;
  setState(std::move(next));
}

void HelpFaqStateNotifier::toggleOverviewPath(HelpOverviewPath path) {
  HelpFaqState next = state();
  if (next.overviewPath == path) {
    next.overviewPath.reset();
  } else {
    next.overviewPath = path;
  }
  setState(std::move(next));
}

void HelpFaqStateNotifier::clearFilters() {
  // Fields not named here take their defaults: an empty query, no category and no open entry.
  setState({.overviewPath = state().overviewPath});
}

const reactive::NotifierProvider<HelpFaqStateNotifier> helpFaqStateProvider("helpFaqStateProvider");

}  // namespace kestrova::app
