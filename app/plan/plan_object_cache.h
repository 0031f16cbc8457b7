#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace kestrova::app {

// Values computed once per plan object (and per context object, such as the household), for
// values derived from immutable plans that are asked for again and again. An entry lives while
// its objects do: a new object at a freed address never sees an old entry, and entries of
// freed objects are swept as the cache grows.
template <typename Plan, typename Context, typename Value>
class PlanObjectCache {
 public:
  template <typename Compute>
  Value get(const std::shared_ptr<const Plan>& plan, const std::shared_ptr<const Context>& context, Compute compute) {
    const Key key{plan.get(), context.get()};
    {
      std::lock_guard lock(mutex_);
      const auto found = entries_.find(key);
      if (found != entries_.end() && found->second.isFor(plan, context)) return found->second.value;
    }
    Value value = compute();
    std::lock_guard lock(mutex_);
    sweepWhenGrown();
    entries_.insert_or_assign(key, Entry{plan, context, value, context != nullptr});
    return value;
  }

 private:
  using Key = std::pair<const Plan*, const Context*>;
  struct Entry {
    std::weak_ptr<const Plan> plan;
    std::weak_ptr<const Context> context;
    Value value;
    bool hasContext;

    bool isFor(const std::shared_ptr<const Plan>& p, const std::shared_ptr<const Context>& c) const {
      return plan.lock() == p && context.lock() == c;
    }
    bool isStale() const { return plan.expired() || (hasContext && context.expired()); }
  };

  void sweepWhenGrown() {
    if (entries_.size() < sweepAt_) return;
    std::erase_if(entries_, [](const auto& entry) { return entry.second.isStale(); });
    sweepAt_ = 2 * entries_.size() + 64;
  }

  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::size_t sweepAt_ = 64;
};

}  // namespace kestrova::app
