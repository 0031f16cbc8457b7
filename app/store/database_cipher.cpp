#include "app/store/database_cipher.h"

#include <algorithm>

#include "app/store/secure_random_hex.h"
#include "app/store/store_errors.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {
constexpr size_t keyBytes = 32;
}  // namespace

std::string generateDatabaseKey() {
  return secureRandomHex(keyBytes);
}

bool isValidDatabaseKey(const std::string& key) {
  return key.size() == 2 * keyBytes &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void applyDatabaseKey(sql::Connection& connection, const std::string& key) {
  if (!isValidDatabaseKey(key)) throw engine::ArgumentError("Malformed database key");
  if (!connection.prepare("PRAGMA cipher").step()) throw EncryptionUnavailable();
  connection.exec("PRAGMA cipher = 'sqlcipher'");
  connection.exec("PRAGMA legacy = 4");
  // A raw key: no key derivation.
  connection.exec("PRAGMA key = \"x'" + key + "'\"");
  connection.exec("PRAGMA temp_store = MEMORY");
  // The pragma accepts any key; a wrong one shows only at the first read.
  connection.prepare("SELECT count(*) FROM sqlite_master").step();
}

}  // namespace kestrova::app
