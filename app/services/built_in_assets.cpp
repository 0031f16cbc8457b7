/*
 * Serves files by key from the Qt resources or from a map held in memory. Both sources list their
 * keys and yield the bytes for one, with a StateError for a key they cannot serve. The provider
 * hands out the resource version.
 */
#include "app/services/built_in_assets.h"

#include <QDirIterator>
#include <QFile>

#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

[[noreturn]] void throwMissing(const std::string& key) {
  throw engine::StateError("No built-in asset " + key);
}

}  // namespace

std::vector<std::string> ResourceAssets::keys() const {
  std::vector<std::string> keys;
  // The paths come as ":/fonts/a.ttf"; mid(2) makes that "fonts/a.ttf", and bytes() puts the ":/"
  // back.
  QDirIterator files(":/", QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) keys.push_back(files.next().mid(2).toStdString());
  return keys;
}

std::string ResourceAssets::bytes(const std::string& key) const {
  QFile file(QString::fromStdString(":/" + key));
  // Whatever stops the file from opening is reported as a missing asset.
  if (!file.open(QIODevice::ReadOnly)) throwMissing(key);
  return file.readAll().toStdString();
}

std::vector<std::string> AssetsInMemory::keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : files_) keys.push_back(key);
  return keys;
}

std::string AssetsInMemory::bytes(const std::string& key) const {
  const auto found = files_.find(key);
  if (found == files_.end()) throwMissing(key);
  return found->second;
}

const reactive::Provider<std::shared_ptr<const BuiltInAssets>> builtInAssetsProvider(
    "builtInAssetsProvider", [](reactive::Ref& ref) -> std::shared_ptr<const BuiltInAssets> {
      ref.keepAlive();
      return std::make_shared<ResourceAssets>();
    });

}  // namespace kestrova::app
