#pragma once

#include <string>

#include "app/store/sql/connection.h"

namespace kestrova::app {

// A new database key: 32 bytes from the secure random source as 64 lowercase hexadecimal digits.
std::string generateDatabaseKey();

// Exactly 64 lowercase hexadecimal digits.
bool isValidDatabaseKey(const std::string& key);

// Keys a freshly opened connection and reads the file once, so that a wrong key or a file that
// is no database fails here with SQLite's code 26. Throws ArgumentError("Malformed database key")
// for an invalid key and EncryptionUnavailable without cipher support. No error names the key.
void applyDatabaseKey(sql::Connection& connection, const std::string& key);

}  // namespace kestrova::app
