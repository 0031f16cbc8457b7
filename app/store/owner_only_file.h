#pragma once

#include <filesystem>

namespace kestrova::app {

// Makes the file at `path` readable and writable by its owner only, whatever the umask: creates
// it empty with those rights when missing, takes every other access away when present. SQLite
// gives a database's journal and companions the rights of the database file. Yields `path`.
const std::filesystem::path& ownerOnlyFile(const std::filesystem::path& path);

}  // namespace kestrova::app
