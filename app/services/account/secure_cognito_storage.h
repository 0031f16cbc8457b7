#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/services/account/secure_item_store.h"

namespace kestrova::app {

// The key-value storage the identity client keeps its session in: one secure item,
// "auth.cognitoStorageBundle", a JSON object of text keys to text values written sorted by key
// (deleted when empty). Keys that older versions kept as separate items of the same name are
// read from there when the bundle lacks them and copied into it; the separate item stays.
// The bundle is cached after its first successful read. Store failures are thrown.
class SecureCognitoStorage {
 public:
  static constexpr const char* bundleItem = "auth.cognitoStorageBundle";

  explicit SecureCognitoStorage(std::shared_ptr<SecureItemStore> store) : store_(std::move(store)) {}

  std::optional<std::string> getItem(const std::string& key);
  // An empty or absent value removes the key.
  void setItem(const std::string& key, const std::optional<std::string>& value);
  // Removes the key from the bundle, then deletes the separate item of that name.
  void removeItem(const std::string& key);

 private:
  std::map<std::string, std::string>& bundle();
  void writeBundle();
  void removeFromBundle(const std::string& key);

  std::shared_ptr<SecureItemStore> store_;
  std::optional<std::map<std::string, std::string>> bundle_;
};

}  // namespace kestrova::app
