#pragma once

#include <filesystem>

namespace kestrova::app {

// The application-support folder, created readable by the user only when it is missing.
std::filesystem::path userDataDirectory();

// The encrypted database file in that folder.
std::filesystem::path defaultDomainDatabasePath();

}  // namespace kestrova::app
