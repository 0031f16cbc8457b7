/*
 * Tests the balances estimate with a folder and an estimator that the test controls. The
 * container's overrides read the folder from a notifier and record each estimator call with an
 * answer left open, so the test decides when an estimate ends. Queued turns have to run after each
 * change before the container is read, since the provider works asynchronously.
 */
#include "app/state/projection/legacy_balances_estimate_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/notifier.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/built_in_data_folders.h"
#include "app/workers/completer.h"

namespace kestrova::app {
namespace {

using reactive::AsyncValue;
using reactive::testing::runQueuedTurns;
using Estimate = std::optional<engine::LegacyValueEstimate>;

// The rule-pack folder the test chooses; none at first.
class BalancesFolderChoice : public reactive::Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(reactive::Ref&) override { return std::nullopt; }
  void set(std::optional<std::string> folder) { setState(std::move(folder)); }
};
const reactive::NotifierProvider<BalancesFolderChoice> balancesFolderProvider("balancesFolderProvider");

// One recorded estimator call: what it was asked and the completer through which the test answers
// it.
struct BalancesCall {
  LegacyBalances balances;
  std::string folder;
  workers::Completer<engine::LegacyValueEstimate> answer;
};

class LegacyBalancesEstimateProviderTest : public ::testing::Test {
 protected:
  // Shared with the estimator override, which appends to it. It must be declared before container,
  // whose initialiser captures it.
  std::shared_ptr<std::vector<BalancesCall>> calls = std::make_shared<std::vector<BalancesCall>>();
  reactive::ProviderContainer container{{
      taxRulePackBaseDirectoryProvider.overrideWith([](reactive::Ref& ref) -> QCoro::Task<std::optional<std::string>> {
        // Watching the notifier makes the folder lookup run again when the test sets another
        // folder.
        co_return ref.watch(balancesFolderProvider);
      }),
      legacyBalancesEstimatorProvider.overrideWithValue(
          [calls = calls](LegacyBalances balances, std::string folder) -> QCoro::Task<engine::LegacyValueEstimate> {
            calls->push_back({balances, std::move(folder), {}});
            return calls->back().answer.future();
          }),
  }};
  const LegacyBalances balances{.taxYear = 2060, .finalNetWorth = 2'500'000, .taxDeferredBalance = 800'000};
  // Subscribes for the length of the test with a callback that does nothing. It needs container
  // and balances initialised first, and is destroyed before them.
  std::optional<reactive::Subscription> screen =
      container.listen(legacyBalancesEstimateProvider(balances), [](const auto&, const auto&) {});
};

TEST_F(LegacyBalancesEstimateProviderTest, NoFolderMeansNoEstimateAndAFolderEstimatesTheBalancesThere) {
  runQueuedTurns();
  AsyncValue<Estimate> shown = container.read(legacyBalancesEstimateProvider(balances));
  ASSERT_FALSE(shown.isLoading());
  EXPECT_FALSE(shown.value().has_value());
  // The estimate ended at the missing folder, so the estimator was not called.
  EXPECT_TRUE(calls->empty());

  // The new folder reruns the estimate, which takes the recorded calls from 0 to 1.
  container.notifier(balancesFolderProvider)->set("packs");
  runQueuedTurns();
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ(calls->at(0).folder, "packs");
  EXPECT_EQ(calls->at(0).balances, balances);
  // The call is recorded but its answer is still open, so the earlier empty value has given way to
  // loading.
  EXPECT_TRUE(container.read(legacyBalancesEstimateProvider(balances)).isLoading());

  calls->at(0).answer.complete({.taxDeferredBalance = 800'000, .netOfTaxLegacyValue = 2'300'000, .taxYear = 2060});
  runQueuedTurns();
  shown = container.read(legacyBalancesEstimateProvider(balances));
  ASSERT_FALSE(shown.isLoading());
  ASSERT_TRUE(shown.value().has_value());
  EXPECT_EQ(shown.value()->netOfTaxLegacyValue, 2'300'000);
}

}  // namespace
}  // namespace kestrova::app
