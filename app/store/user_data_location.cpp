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
  // The folder holds the user's financial data, also when it was made open to others before.
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  return directory;
}

std::filesystem::path defaultDomainDatabasePath() {
  return userDataDirectory() / "tavorin_domain.sqlite";
}

}  // namespace kestrova::app
