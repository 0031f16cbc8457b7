/*
 * Runs a node's build cycle: a rebuild ends the old build and hands a fresh Ref to runBuild
 * between enterBuild and leaveBuild, while disposal ends the last build and starts none. Both
 * raise generation_, which LivenessToken compares, so a suspended build can find out that it was
 * replaced. A depth-first search over dependencies_ finds the path from one node to another.
 */
#include "app/reactive/node.h"

#include "app/reactive/container_core.h"
#include "app/reactive/liveness_token.h"
#include "app/reactive/ref.h"

namespace kestrova::app::reactive {

bool LivenessToken::isLive() const {
  const auto node = node_.lock();
  return node && !node->isDisposed() && node->generation() == generation_;
}

namespace detail {

NodeBase::NodeBase(ContainerCore& core, NodeKey key, std::string name)
    : core_(&core), key_(std::move(key)), name_(std::move(name)) {}

void NodeBase::rebuild() {
  // Raised before the dispose callbacks run, so a token of the old build is already dead when they
  // do.
  ++generation_;
  endBuild();
  // Cleared before runBuild, so a build that dirties its own node leaves it dirty.
  dirty_ = false;
  keptAlive_ = false;
  currentRef_ = std::make_shared<Ref>(weak_from_this(), generation_, name_);
  building_ = true;
  core_->enterBuild(*this);
  runBuild(currentRef_);
  // Done before the container delivers what the build published.
  building_ = false;
  core_->leaveBuild();
}

void NodeBase::dispose() {
  if (disposed_) return;
  disposed_ = true;
  ++generation_;
  endBuild();
  notifyWaitersOfDisposal();
}

void NodeBase::endBuild() {
  // Emptied first, so a callback registered while these run stays out of this loop.
  const auto callbacks = std::exchange(disposeCallbacks_, {});
  for (const auto& callback : callbacks) {
    try {
      callback();
    } catch (...) {
      report(std::current_exception(), "a dispose callback of " + name_);
    }
  }
  buildSubscriptions_.clear();
  dependencies_.clear();
}

std::vector<const NodeBase*> NodeBase::dependencyPathTo(const NodeBase& target) const {
  std::vector<const NodeBase*> path;
  std::vector<const NodeBase*> visited;
  findPathTo(target, path, visited);
  return path;
}

bool NodeBase::findPathTo(const NodeBase& target, std::vector<const NodeBase*>& path,
                          std::vector<const NodeBase*>& visited) const {
  path.push_back(this);
  if (this == &target) return true;
  // Nodes stay in visited after a dead end, so a shared dependency is searched once.
  if (std::find(visited.begin(), visited.end(), this) == visited.end()) {
    visited.push_back(this);
    for (const auto& weak : dependencies_) {
      const auto dependency = weak.lock();
      if (dependency && !dependency->isDisposed() && dependency->findPathTo(target, path, visited)) return true;
    }
  }
  path.pop_back();
  return false;
}

void NodeBase::report(std::exception_ptr error, const std::string& context) const {
  if (core_ != nullptr) core_->report(std::move(error), context);
}

void NodeBase::deliver(std::function<void()> tell) const {
  if (core_ != nullptr) {
    core_->deliver(std::move(tell));
  } else {
    tell();
  }
}

}  // namespace detail
}  // namespace kestrova::app::reactive
