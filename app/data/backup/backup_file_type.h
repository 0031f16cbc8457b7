#pragma once

#include <string>

#include "engine/base/date_time.h"

namespace kestrova::app {

// The one file type of backups that the open and save panels accept.
struct BackupFileType {
  std::string label;
  std::string extension;
  std::string mimeType;
  std::string uniformTypeIdentifier;
};

inline const BackupFileType& backupFileType() {
  static const BackupFileType type{"Kestrova backup", "json", "application/json", "public.json"};
  return type;
}

// "kestrova-backup-2031-03-31.json": the UTC calendar day of `now`, whatever the local zone.
inline std::string suggestedBackupFileName(const engine::DateTime& now) {
  const std::string iso = now.toUtc().toIso8601String();
  return "kestrova-backup-" + iso.substr(0, iso.find('T')) + ".json";
}

}  // namespace kestrova::app
