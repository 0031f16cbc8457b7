#pragma once

#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// Where a page's scroll view stood when it was last shown, by the page's key (the simulation tab
// of plan p1 is "simulation-page-p1"), so that a page built again for the same plan opens there.
// 0 at first; kept in memory for the life of the process.
class PageScrollPosition : public reactive::Notifier<int> {
 public:
  explicit PageScrollPosition(const std::string&) {}

  int build(reactive::Ref& ref) override;
  void set(int position) { setState(position); }
};

extern const reactive::Family<reactive::NotifierProvider<PageScrollPosition>, std::string> pageScrollPositionProvider;

}  // namespace kestrova::app
