// The account's secure items against a real Secret Service, and against none.
#include <gtest/gtest.h>

#include "app/services/account/keychain_item_store.h"
#include "app/services/account/secure_cognito_storage.h"

namespace kestrova::app {
namespace {

// Needs an unlocked keyring without these items, as the first read expects nothing, and removes
// what it wrote by the end.
TEST(KeychainItemStoreTest, UnlockedKeyringKeepsTheBundleAndDeletesIt) {
  // Shared with the storage below, so the test can look at the raw items behind it.
  auto store = std::make_shared<KeychainItemStore>();
  EXPECT_EQ(store->read(SecureCognitoStorage::bundleItem), std::nullopt);
  // Written as an item of its own, outside the bundle, before the storage is created.
  store->write("auth.email", "older@example.com");
  SecureCognitoStorage storage(store);
  storage.setItem("auth.hasPriorLogin", "true");
  EXPECT_EQ(storage.getItem("auth.email"), "older@example.com");
  // The separately written address now sits in the bundle beside the new entry.
  EXPECT_EQ(store->read(SecureCognitoStorage::bundleItem),
            R"({"auth.email":"older@example.com","auth.hasPriorLogin":"true"})");
  storage.removeItem("auth.email");
  storage.removeItem("auth.hasPriorLogin");
  // Removing the last entry removes the bundle item itself instead of leaving an empty object.
  EXPECT_EQ(store->read(SecureCognitoStorage::bundleItem), std::nullopt);
  EXPECT_EQ(store->read("auth.email"), std::nullopt);
  // Removing an item that does not exist must not throw.
  store->remove("never.written");
}

TEST(KeychainItemStoreTest, WithoutSecretServiceEveryCallFailsAndNothingIsKept) {
  KeychainItemStore store;
  // A read throws here instead of giving none, which keeps a missing service distinct from a
  // missing item.
  EXPECT_THROW(store.read(SecureCognitoStorage::bundleItem), SecureItemStoreError);
  EXPECT_THROW(store.write(SecureCognitoStorage::bundleItem, "{}"), SecureItemStoreError);
}

}  // namespace
}  // namespace kestrova::app
