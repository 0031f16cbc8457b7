/*
 * Keeps one scroll position per page key, starting at 0 and held by keepAlive while no page
 * listens.
 */
#include "app/state/navigation/page_scroll_position.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

int PageScrollPosition::build(reactive::Ref& ref) {
  ref.keepAlive();
  return 0;
}

const reactive::Family<reactive::NotifierProvider<PageScrollPosition>, std::string> pageScrollPositionProvider(
    "pageScrollPositionProvider");

}  // namespace kestrova::app
