/*
 * Checks how the storage keeps its keys inside one JSON item of the secure store. The fixture
 * shares one fake store between the storage and the assertions, so a test can plant older items,
 * damaged bundles or a failing store and then read back what was written. Tests that need a
 * planted bundle decoded build a new storage on the same fake, because a storage keeps the bundle
 * it has already read.
 */
#include "app/services/account/secure_cognito_storage.h"

#include <gtest/gtest.h>

#include "app/services/account/fake_secure_item_store.h"

namespace kestrova::app {
namespace {

constexpr const char* bundle = "auth.cognitoStorageBundle";

class SecureCognitoStorageTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeSecureItemStore> store = std::make_shared<FakeSecureItemStore>();
  SecureCognitoStorage storage{store};
};

TEST_F(SecureCognitoStorageTest, WritesOneBundleSortedByKeyAndDeletesItWhenEmpty) {
  storage.setItem("b", "2");
  storage.setItem("B", "3");
  storage.setItem("a", "1");
  // Keys sort by character code, so "B" comes before "a".
  EXPECT_EQ(store->items.at(bundle), R"({"B":"3","a":"1","b":"2"})");
  // An empty value and an absent one both delete the key.
  storage.setItem("a", "");
  storage.setItem("b", std::nullopt);
  EXPECT_EQ(store->items.at(bundle), R"({"B":"3"})");
  storage.removeItem("B");
  EXPECT_EQ(store->items.count(bundle), 0u);
}

TEST_F(SecureCognitoStorageTest, OlderSeparateItemsAreCopiedIntoTheBundleAndStay) {
  store->items["auth.email"] = "ann@example.com";
  store->items["auth.empty"] = "";
  EXPECT_EQ(storage.getItem("auth.email"), "ann@example.com");
  EXPECT_EQ(store->items.at(bundle), R"({"auth.email":"ann@example.com"})");
  EXPECT_EQ(store->items.at("auth.email"), "ann@example.com");
  EXPECT_EQ(storage.getItem("auth.empty"), "");
  // The empty older item is returned as it is but not copied into the bundle.
  EXPECT_EQ(store->items.at(bundle), R"({"auth.email":"ann@example.com"})");
  EXPECT_EQ(storage.getItem("missing"), std::nullopt);
  // Removing a key deletes its separate item as well.
  storage.removeItem("auth.email");
  EXPECT_EQ(store->items.count("auth.email"), 0u);
}

TEST_F(SecureCognitoStorageTest, UndecodableBundlesReadAsEmptyAndValuesAsText) {
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "{\"a\":"}) {
    store->items[bundle] = text;
    SecureCognitoStorage fresh(store);
    EXPECT_EQ(fresh.getItem("a"), std::nullopt) << text;
  }
  store->items[bundle] = R"({"n":12,"t":true,"s":"x"})";
  SecureCognitoStorage typed(store);
  EXPECT_EQ(typed.getItem("n"), "12");
  EXPECT_EQ(typed.getItem("t"), "true");
  // Setting one key rewrites the whole bundle, so the number and the boolean come back as strings.
  typed.setItem("s", "y");
  EXPECT_EQ(store->items.at(bundle), R"({"n":"12","s":"y","t":"true"})");
}

TEST_F(SecureCognitoStorageTest, BundleIsCachedAfterTheFirstRead) {
  storage.setItem("a", "1");
  store->items[bundle] = R"({"a":"changed behind its back"})";
  EXPECT_EQ(storage.getItem("a"), "1");
}

TEST_F(SecureCognitoStorageTest, FailingKeyringIsNeverMistakenForAnEmptyBundle) {
  store->items[bundle] = R"({"keep":"me"})";
  store->failing = true;
  EXPECT_THROW(storage.getItem("keep"), SecureItemStoreError);
  EXPECT_THROW(storage.setItem("other", "x"), SecureItemStoreError);
  store->failing = false;
  // The failed read must not have been cached as an empty bundle, or this write would lose "keep".
  storage.setItem("other", "x");
  EXPECT_EQ(store->items.at(bundle), R"({"keep":"me","other":"x"})");
}

}  // namespace
}  // namespace kestrova::app
