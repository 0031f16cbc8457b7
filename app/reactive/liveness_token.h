#pragma once

#include <cstdint>
#include <memory>

namespace kestrova::app::reactive {

namespace detail {
class NodeBase;
}

// Answers, at any later time, whether the build that handed it out is still the current one of
// a node that is not disposed. Check it after every co_await before publishing anything.
class LivenessToken {
 public:
  LivenessToken(std::weak_ptr<const detail::NodeBase> node, std::uint64_t generation)
      : node_(std::move(node)), generation_(generation) {}
  bool isLive() const;

 private:
  std::weak_ptr<const detail::NodeBase> node_;
  std::uint64_t generation_;
};

}  // namespace kestrova::app::reactive
