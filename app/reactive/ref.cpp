#include "app/reactive/ref.h"

namespace kestrova::app::reactive {

detail::NodeBase& Ref::self() const {
  const auto node = node_.lock();
  if (!node || !isLive() || node->core() == nullptr) {
    throw engine::StateError("The build of " + name_ + " was disposed or superseded; its Ref is no longer usable.");
  }
  // The container owns the node for as long as the build is live.
  return *node;
}

detail::ContainerCore& Ref::core() const { return *self().core(); }

}  // namespace kestrova::app::reactive
