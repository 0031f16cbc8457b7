#pragma once

#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/services/faq_category.h"

namespace kestrova::app {

// The two paths of the help page's getting-started overview.
enum class HelpOverviewPath { ask, scratch };

// The help page's search and filter; kept for the life of the process so the page reopens as
// the user left it.
struct HelpFaqState {
  std::string query;
  // None shows every category.
  std::optional<FaqCategory> category;
  std::optional<std::string> expandedEntryId;
  // Whether the open entry shows its longer explanation.
  bool showDetail = false;
  std::optional<HelpOverviewPath> overviewPath;

  bool operator==(const HelpFaqState&) const = default;
};

// Every operation publishes a new state. Changing what is listed closes the open entry; the
// selected overview path survives every filter change.
class HelpFaqStateNotifier : public reactive::Notifier<HelpFaqState> {
 public:
  HelpFaqState build(reactive::Ref& ref) override;

  void updateQuery(const std::string& query);
  void selectCategory(std::optional<FaqCategory> category);
  void toggleEntry(const std::string& entryId);
  void toggleDetail();
  void toggleOverviewPath(HelpOverviewPath path);
  void clearFilters();
};

extern const reactive::NotifierProvider<HelpFaqStateNotifier> helpFaqStateProvider;

}  // namespace kestrova::app
