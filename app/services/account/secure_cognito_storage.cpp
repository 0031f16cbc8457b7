/*
 * Serves text values from one cached bundle, loaded on first use. Changes are made in the cache
 * first, and then the whole bundle is written back.
 */
#include "app/services/account/secure_cognito_storage.h"

#include "engine/base/json_document.h"
#include "engine/base/json_read.h"

namespace kestrova::app {
namespace {

std::map<std::string, std::string> decodeBundle(const std::optional<std::string>& text) {
  std::map<std::string, std::string> entries;
  if (!text || text->empty()) return entries;
  try {
    const engine::Json document = engine::parseJsonDocument(*text);
    if (!document.is_object()) return entries;
    for (const auto& [key, value] : document.items()) entries[key] = engine::jsonread::valueText(value);
  } catch (const engine::KestrovaError&) {
    // An undecodable bundle counts as empty; entries already taken from it are dropped too, so no
    // partial session appears.
    entries.clear();
  }
  return entries;
}

}  // namespace

std::map<std::string, std::string>& SecureCognitoStorage::bundle() {
  // If the read throws, `bundle_` stays unset and the next call tries again.
  if (!bundle_) bundle_ = decodeBundle(store_->read(bundleItem));
  return *bundle_;
}

void SecureCognitoStorage::writeBundle() {
  const auto& entries = bundle();
  if (entries.empty()) {
    store_->remove(bundleItem);
    return;
  }
  engine::Json document = engine::Json::object();
  for (const auto& [key, value] : entries) document[key] = value;
  store_->write(bundleItem, document.dump());
}

std::optional<std::string> SecureCognitoStorage::getItem(const std::string& key) {
  auto& entries = bundle();
  if (const auto found = entries.find(key); found != entries.end()) return found->second;
  std::optional<std::string> separate = store_->read(key);
  if (separate && !separate->empty()) {
    // Later reads of this key then need no second keyring access.
    entries[key] = *separate;
    writeBundle();
  }
  return separate;
}

void SecureCognitoStorage::setItem(const std::string& key, const std::optional<std::string>& value) {
  if (!value || value->empty()) {
    removeFromBundle(key);
    return;
  }
  bundle()[key] = *value;
  writeBundle();
}

void SecureCognitoStorage::removeItem(const std::string& key) {
  // Both places must be cleared: a separate item left behind would be found by the next `getItem`
  // and copied back into the bundle.
  removeFromBundle(key);
  store_->remove(key);
}

void SecureCognitoStorage::removeFromBundle(const std::string& key) {
  // Skips the keyring write when the key was not there.
  if (bundle().erase(key) > 0) writeBundle();
}

}  // namespace kestrova::app
