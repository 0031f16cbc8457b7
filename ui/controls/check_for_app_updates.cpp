#include "ui/controls/check_for_app_updates.h"

#include <QString>

#include "ui/controls/snack_bar.h"

namespace kestrova::ui {

void checkForAppUpdates(const QWidget* context, const app::AppUpdateCheck& check) {
  if (!check || !check())
    showSnackBar(context, QStringLiteral("Couldn't check for updates right now. Try again later."));
}

}  // namespace kestrova::ui
