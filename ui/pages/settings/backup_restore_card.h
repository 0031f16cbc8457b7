#pragma once

#include <QWidget>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

// Starts the backup export and import, the same roads as the File menu's entries; each runs on
// its own and tells its outcome itself.
class BackupRestoreCard : public QWidget {
  Q_OBJECT

 public:
  explicit BackupRestoreCard(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
