#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/account/fake_identity_service.h"
#include "app/services/account/fake_secure_item_store.h"
#include "app/state/account/auth_service.h"
#include "app/state/account/auth_state_notifier.h"

// A container whose account services talk to a fake identity service and keep their session in
// an in-memory keyring that outlives the container, as the system keyring outlives the app.
namespace kestrova::app::testing {

inline std::map<std::string, std::string> testBackendSettings() {
  return {{"TAVORIN_CHANNEL", "staging"},
          {"TAVORIN_COGNITO_USER_POOL_ID", "us-east-1_TestPool1"},
          {"TAVORIN_COGNITO_CLIENT_ID", "testclient123"}};
}

struct AccountWorld {
  FakeIdentityService service;
  std::shared_ptr<FakeSecureItemStore> keyring = std::make_shared<FakeSecureItemStore>();

  std::unique_ptr<reactive::ProviderContainer> start(std::vector<reactive::Override> extra = {}) {
    extra.push_back(backendSettingsProvider.overrideWithValue(testBackendSettings()));
    extra.push_back(identityServiceEndpointProvider.overrideWithValue(std::optional<QUrl>(service.endpoint())));
    extra.push_back(secureItemStoreProvider.overrideWithValue(std::shared_ptr<SecureItemStore>(keyring)));
    return std::make_unique<reactive::ProviderContainer>(std::move(extra));
  }

  // The decoded session bundle in the keyring.
  engine::Json bundle() const {
    const auto found = keyring->items.find("auth.cognitoStorageBundle");
    return found == keyring->items.end() ? engine::Json::object() : engine::Json::parse(found->second);
  }
};

}  // namespace kestrova::app::testing
