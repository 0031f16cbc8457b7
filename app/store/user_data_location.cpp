#include "app/store/user_data_location.h"

#include <QStandardPaths>
#include <QString>

#include "engine/base/errors.h"

namespace kestrova::app {

std::filesystem::path userDataDirectory() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (location.isEmpty()) throw engine::StateError("The application-support folder is unknown");
  const std::filesystem::path directory = location.toStdString();
  std::filesystem::create_directories(directory);
  // The folder holds the user's financial data, also when it was made open to others before. A
  // folder that is already the user's own is left alone: it may be one whose rights cannot be set.
  const auto ownerOnly = std::filesystem::perms::owner_all;
  if ((std::filesystem::status(directory).permissions() & std::filesystem::perms::mask) != ownerOnly) {
    std::filesystem::permissions(directory, ownerOnly, std::filesystem::perm_options::replace);
  }
  return directory;
}

std::filesystem::path defaultDomainDatabasePath() {
  return userDataDirectory() / "tavorin_domain.sqlite";
}

}  // namespace kestrova::app
