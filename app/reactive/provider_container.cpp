/*
 * Defines the container's non-template members, which hand the overrides and the error reporter to
 * the ContainerCore that the container owns.
 */
#include "app/reactive/provider_container.h"

namespace kestrova::app::reactive {

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : core_(std::make_unique<detail::ContainerCore>(std::move(overrides))) {}

ProviderContainer::~ProviderContainer() = default;

void ProviderContainer::setErrorReporter(ErrorReporter reporter) {
  core_->setErrorReporter(std::move(reporter));
}

}  // namespace kestrova::app::reactive
