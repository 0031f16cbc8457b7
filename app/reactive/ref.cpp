/*
 * Guards a Ref's access to its node and container, and builds the error for dependency cycles,
 * whose paths start and end with the same node.
 */
#include "app/reactive/ref.h"

#include <algorithm>
#include <iterator>

namespace kestrova::app::reactive {

detail::NodeBase& Ref::self() const {
  const auto node = node_.lock();
  if (!node || !isLive() || node->core() == nullptr) {
    throw engine::StateError("The build of " + name_ + " was disposed or superseded; its Ref is no longer usable.");
  }
  // The container owns the node for as long as the build is live.
  return *node;
}

detail::ContainerCore& Ref::core() const {
  return *self().core();
}

std::vector<const detail::NodeBase*> Ref::buildingCycle(const detail::NodeBase& building) const {
  const auto& stack = core().buildStack();
  // With a, b, c on the stack and b requested again, this gives b, c and, after the push, b.
  std::vector<const detail::NodeBase*> cycle(std::find(stack.begin(), stack.end(), &building), stack.end());
  cycle.push_back(&building);
  return cycle;
}

void Ref::throwCycle(const std::vector<const detail::NodeBase*>& cycle) {
  // A node that watches itself gives two entries, a and a; a longer path reads "a -> b -> a".
  if (cycle.size() <= 2) throw engine::StateError(cycle.front()->name() + " depends on itself.");
  std::string names = cycle.front()->name();
  for (auto node = std::next(cycle.begin()); node != cycle.end(); ++node) names += " -> " + (*node)->name();
  throw engine::StateError("The providers depend on each other in a cycle: " + names + ".");
}

}  // namespace kestrova::app::reactive
