#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/store/sql/row_image.h"

namespace kestrova::app {

// The rows of a stored file: table name to its rows in the order read.
using StoredRows = std::map<std::string, std::vector<sql::RowImage>>;

// Every row of the session's tables in the encrypted file at `path`, read with `key` in one read
// transaction that is never committed; tables of the file that the session does not know are
// left out. No file: no rows. Fails with the SQL error of the file (code 26 for a wrong key).
StoredRows loadLocalRows(const std::string& key, const std::filesystem::path& path);

}  // namespace kestrova::app
