#pragma once

#include <functional>
#include <memory>

#include "app/reactive/node_key.h"

namespace kestrova::app::reactive {

// A replacement build for one provider, one family member, or every member of a family, given
// to a ProviderContainer when it is made. Made by the providers' overrideWith* functions.
struct Override {
  detail::NodeKey target;
  bool wholeFamily = false;
  // The replacement recipe (a detail::Recipe<T> of the target's value type) for a member's key.
  std::function<std::shared_ptr<const void>(const detail::NodeKey& member)> recipeFor;
};

}  // namespace kestrova::app::reactive
