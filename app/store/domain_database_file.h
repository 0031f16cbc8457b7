#pragma once

#include <filesystem>
#include <string>

#include "engine/base/date_time.h"

namespace kestrova::app {

// What lies at the database path.
enum class DomainDatabaseFileState {
  absent,     // no file, or a file of 0 bytes
  plaintext,  // begins with the plain SQLite header
  encrypted,  // any other content, also one shorter than the header
};

// "DomainDatabaseFileState.<name>".
std::string textForm(DomainDatabaseFileState state);

DomainDatabaseFileState detectDomainDatabaseFile(const std::filesystem::path& file);

// SQLite's companion files of a database file, named after it with these suffixes, in the order
// in which they follow the file when it moves.
inline constexpr const char* domainDatabaseCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Renames a file that cannot be opened to "<stem>.unreadable-<UTC stamp><extension>" in its folder,
// its companion files following with their suffixes, and yields the new path. A failing rename throws
// std::filesystem::filesystem_error and leaves the file where it is.
std::filesystem::path moveDomainDatabaseFileAside(const std::filesystem::path& file, const engine::DateTime& now);

}  // namespace kestrova::app
