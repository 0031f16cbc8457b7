#pragma once

#include <QObject>

#include "app/reactive/provider_container.h"

namespace kestrova::app::reactive {

// How a screen binds to a provider: emits changed() at every publication of the provider's
// state while the watcher lives, and keeps the provider's node alive meanwhile.
class StateWatcher : public QObject {
  Q_OBJECT

 public:
  template <detail::ProviderObject P>
  StateWatcher(ProviderContainer& container, const P& provider, QObject* parent = nullptr)
      : QObject(parent),
        subscription_(container.listen(provider, [this](const auto&, const auto&) { emit changed(); })) {}

 signals:
  void changed();

 private:
  Subscription subscription_;
};

}  // namespace kestrova::app::reactive
