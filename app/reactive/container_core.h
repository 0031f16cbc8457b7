#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/node.h"
#include "app/reactive/override.h"

namespace kestrova::app::reactive {

// Receives failures that must not cross the event loop: throwing listeners and dispose callbacks.
using ErrorReporter = std::function<void(std::exception_ptr error, const std::string& context)>;

namespace detail {

// What a provider object carries: which node it names and how that node builds.
template <typename T>
struct ProviderHandle {
  NodeKey key;
  std::string name;
  std::shared_ptr<const Recipe<T>> recipe;
};

// The inside of a ProviderContainer: its nodes, the overrides, and the work queued for the next
// turn of the event loop (rebuilds of dirty nodes, disposal of nodes nobody listens to).
class ContainerCore {
 public:
  explicit ContainerCore(std::vector<Override> overrides);
  ~ContainerCore();
  ContainerCore(const ContainerCore&) = delete;
  ContainerCore& operator=(const ContainerCore&) = delete;

  // The node of a provider, made and built on first use, rebuilt first when it is dirty.
  template <typename T>
  std::shared_ptr<Node<T>> nodeFor(const ProviderHandle<T>& provider) {
    auto found = nodes_.find(provider.key);
    if (found == nodes_.end()) {
      auto node = std::make_shared<Node<T>>(*this, provider.key, provider.name, recipeFor(provider));
      registerNode(node);
      buildNode(*node);
      return node;
    }
    auto node = std::static_pointer_cast<Node<T>>(found->second);
    if (node->isDirty()) buildNode(*node);
    return node;
  }

  std::shared_ptr<NodeBase> find(const NodeKey& key) const;
  std::vector<std::shared_ptr<NodeBase>> familyMembers(const ProviderIdentity& family) const;

  // Queues a rebuild for the next turn; several in one turn give one rebuild.
  void invalidate(NodeBase& node);
  // Queues a check, next turn, whether the node has lost its last listener.
  void scheduleDisposalCheck(NodeBase& node);
  void report(std::exception_ptr error, const std::string& context) const;
  // The nodes whose builds run now, outermost first: a build starts the builds of what it
  // watches for the first time inside its own.
  void enterBuild(const NodeBase& node) { buildStack_.push_back(&node); }
  // Delivers what the builds published once the outermost has ended.
  void leaveBuild();
  // Runs `tell` (a publication's news for its listeners) now, or, while builds run, once the
  // outermost has ended, in the order published. A listener, such as a screen reading other
  // providers or a waiting coroutine, thus never runs inside an unrelated build, whose nodes
  // would then look like a cycle to it.
  void deliver(std::function<void()> tell);
  const std::vector<const NodeBase*>& buildStack() const { return buildStack_; }
  void setErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }

 private:
  template <typename T>
  std::shared_ptr<const Recipe<T>> recipeFor(const ProviderHandle<T>& provider) const {
    for (const auto& override : overrides_) {
      const bool matches = override.wholeFamily
                               ? override.target.identity == provider.key.identity
                               : !(override.target < provider.key) && !(provider.key < override.target);
      if (matches) return std::static_pointer_cast<const Recipe<T>>(override.recipeFor(provider.key));
    }
    return provider.recipe;
  }

  void registerNode(const std::shared_ptr<NodeBase>& node);
  // Builds the node unless it is building now (then a dependant finds the cycle).
  void buildNode(NodeBase& node);
  void scheduleFlush();
  void flush();
  void rebuildDirtyNodes();
  void disposeUnlistenedNodes();

  std::map<NodeKey, std::shared_ptr<NodeBase>> nodes_;
  std::vector<std::weak_ptr<NodeBase>> creationOrder_;
  std::vector<Override> overrides_;
  std::vector<std::weak_ptr<NodeBase>> dirty_;
  std::vector<std::weak_ptr<NodeBase>> disposalCandidates_;
  std::vector<const NodeBase*> buildStack_;
  std::vector<std::function<void()>> undelivered_;
  bool delivering_ = false;
  // Owns the queued flush: it dies with the container, and a queued flush with it.
  QObject flushContext_;
  bool flushScheduled_ = false;
  ErrorReporter reporter_;
};

template <typename T>
void Node<T>::removeSubscriber(const std::shared_ptr<Entry>& entry) {
  std::erase(subscribers_, entry);
  if (subscribers_.empty() && core() != nullptr) core()->scheduleDisposalCheck(*this);
}

}  // namespace detail
}  // namespace kestrova::app::reactive
