#include "app/reactive/container_core.h"

#include <QTimer>
#include <algorithm>
#include <iostream>

namespace kestrova::app::reactive::detail {
namespace {

void writeToStandardError(std::exception_ptr error, const std::string& context) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& exception) {
    std::cerr << "Unhandled error in " << context << ": " << exception.what() << '\n';
  } catch (...) {
    std::cerr << "Unhandled error in " << context << ": an exception of unknown type\n";
  }
}

// Takes the queue, dropping nodes that are gone.
std::vector<std::shared_ptr<NodeBase>> takeLive(std::vector<std::weak_ptr<NodeBase>>& queue) {
  std::vector<std::shared_ptr<NodeBase>> live;
  for (const auto& weak : std::exchange(queue, {})) {
    if (auto node = weak.lock(); node && !node->isDisposed()) live.push_back(std::move(node));
  }
  return live;
}

}  // namespace

ContainerCore::ContainerCore(std::vector<Override> overrides)
    : overrides_(std::move(overrides)), reporter_(writeToStandardError) {}

ContainerCore::~ContainerCore() {
  // Dependants were made after what they depend on: end them first.
  for (auto weak = creationOrder_.rbegin(); weak != creationOrder_.rend(); ++weak) {
    if (const auto node = weak->lock()) node->dispose();
  }
  for (const auto& [key, node] : nodes_) node->detachFromContainer();
}

std::shared_ptr<NodeBase> ContainerCore::find(const NodeKey& key) const {
  const auto found = nodes_.find(key);
  return found == nodes_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<NodeBase>> ContainerCore::familyMembers(const ProviderIdentity& family) const {
  std::vector<std::shared_ptr<NodeBase>> members;
  for (const auto& [key, node] : nodes_) {
    if (key.identity.get() == &family) members.push_back(node);
  }
  return members;
}

void ContainerCore::invalidate(NodeBase& node) {
  if (node.isDisposed() || node.isDirty()) return;
  node.markDirty();
  dirty_.push_back(node.weak_from_this());
  scheduleFlush();
}

void ContainerCore::scheduleDisposalCheck(NodeBase& node) {
  disposalCandidates_.push_back(node.weak_from_this());
  scheduleFlush();
}

void ContainerCore::report(std::exception_ptr error, const std::string& context) const {
  try {
    reporter_(std::move(error), context);
  } catch (...) {
    writeToStandardError(std::current_exception(), "the error reporter");
  }
}

void ContainerCore::leaveBuild() {
  buildStack_.pop_back();
  if (!buildStack_.empty() || delivering_) return;
  delivering_ = true;
  // A delivery may start builds whose publications join the queue; all go out in order.
  for (std::size_t next = 0; next < undelivered_.size(); ++next) {
    const std::function<void()> tell = std::move(undelivered_[next]);
    tell();
  }
  undelivered_.clear();
  delivering_ = false;
}

void ContainerCore::deliver(std::function<void()> tell) {
  if (buildStack_.empty() && !delivering_) {
    tell();
    return;
  }
  undelivered_.push_back(std::move(tell));
}

void ContainerCore::buildNode(NodeBase& node) {
  if (!node.isBuilding()) node.rebuild();
}

void ContainerCore::registerNode(const std::shared_ptr<NodeBase>& node) {
  nodes_.emplace(node->key(), node);
  creationOrder_.push_back(node);
  scheduleDisposalCheck(*node);
}

void ContainerCore::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QTimer::singleShot(0, &flushContext_, [this] { flush(); });
}

void ContainerCore::flush() {
  flushScheduled_ = false;
  rebuildDirtyNodes();
  disposeUnlistenedNodes();
}

// A dirty node that nobody listens to waits for its next read. Each node rebuilds at most once
// per turn: a build that dirties itself again, directly or through what it watches, rebuilds on
// the next turn, so the event loop keeps turning.
void ContainerCore::rebuildDirtyNodes() {
  std::vector<const NodeBase*> rebuilt;
  std::vector<std::weak_ptr<NodeBase>> nextTurn;
  while (!dirty_.empty()) {
    for (const auto& node : takeLive(dirty_)) {
      if (!node->isDirty() || !node->hasSubscribers()) continue;
      if (std::find(rebuilt.begin(), rebuilt.end(), node.get()) != rebuilt.end()) {
        nextTurn.push_back(node);
        continue;
      }
      rebuilt.push_back(node.get());
      node->rebuild();
    }
  }
  if (nextTurn.empty()) return;
  dirty_ = std::move(nextTurn);
  scheduleFlush();
}

// Disposing a node ends its subscriptions, which may leave what it watched unlistened: repeat.
void ContainerCore::disposeUnlistenedNodes() {
  while (!disposalCandidates_.empty()) {
    for (const auto& node : takeLive(disposalCandidates_)) {
      if (node->hasSubscribers() || node->isKeptAlive()) continue;
      nodes_.erase(node->key());
      std::erase_if(creationOrder_, [&](const auto& weak) { return weak.lock() == node; });
      node->dispose();
    }
  }
}

}  // namespace kestrova::app::reactive::detail
