#pragma once

#include <QObject>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/reactive/provider_container.h"
#include "app/reactive/value_equality.h"

namespace kestrova::app::reactive {

// How a screen binds to a provider: a selector names what the screen shows of the provider's view
// (the value of a provider, the AsyncValue of an async one), and changed() is emitted only when a
// publication selects something that differs (by ==) from what the last one selected. A view that
// throws (the value of a failed provider) counts as a change. The provider's node stays alive
// while the watcher lives.
class StateWatcher : public QObject {
  Q_OBJECT

 public:
  template <detail::ProviderObject P, typename Select>
  requires std::invocable < const Select&, const detail::ViewOf<P>
  & > StateWatcher(ProviderContainer& container, const P& provider, Select select, QObject* parent = nullptr)
      : QObject(parent) {
    using Selected = std::decay_t<std::invoke_result_t<const Select&, const detail::ViewOf<P>&>>;
    static_assert(comparesByValue<Selected>, "a watcher compares what it selects by ==");
    auto last = std::make_shared<std::optional<Selected>>();
    subscription_ = container.listen(provider, [this, last, select](const auto&, const auto& next) {
      std::optional<Selected> selected;
      try {
        selected = select(detail::viewOf<P>(next));
      } catch (...) {
        // Stays none: a change.
      }
      if (selected && *last && **last == *selected) return;
      *last = std::move(selected);
      emit changed();
    });
    try {
      *last = select(container.read(provider));
    } catch (...) {
      // A provider that failed: its next publication is a change.
    }
  }

  // The whole value, for a provider whose value compares by ==.
  template <detail::ProviderObject P>
  requires comparesByValue<detail::ViewOf<P>> StateWatcher(ProviderContainer& container, const P& provider,
                                                           QObject* parent = nullptr)
      : StateWatcher(
            container, provider, [](const detail::ViewOf<P>& value) { return value; }, parent) {}

 signals:
  void changed();

 private:
  Subscription subscription_;
};

}  // namespace kestrova::app::reactive
