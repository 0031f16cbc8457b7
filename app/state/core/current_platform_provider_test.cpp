#include "app/state/core/current_platform_provider.h"

#include <gtest/gtest.h>

#include "app/reactive/provider_container.h"

namespace kestrova::app {
namespace {

// The program is built and tested on Linux, which must not count as an unsupported system.
TEST(CurrentPlatformProviderTest, YieldsLinuxHere) {
  reactive::ProviderContainer container;
  EXPECT_EQ(container.read(currentPlatformProvider), SupportedPlatform::linux);
}

}  // namespace
}  // namespace kestrova::app
