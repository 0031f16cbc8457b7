#pragma once

#include <filesystem>

namespace kestrova::app {

// The application-support folder, created when it is missing and made readable by the user only.
std::filesystem::path userDataDirectory();

// The encrypted database file in that folder.
std::filesystem::path defaultDomainDatabasePath();

}  // namespace kestrova::app
