#include "app/store/database_cipher.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>

#include "app/store/store_errors.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {
constexpr size_t keyBytes = 32;
constexpr const char* hexDigits = "0123456789abcdef";
}  // namespace

std::string generateDatabaseKey() {
  std::array<unsigned char, keyBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw engine::StateError("The secure random source failed");
  }
  std::string key;
  key.reserve(2 * keyBytes);
  for (const unsigned char byte : bytes) {
    key.push_back(hexDigits[byte >> 4]);
    key.push_back(hexDigits[byte & 0xf]);
  }
  return key;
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
