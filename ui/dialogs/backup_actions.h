#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

// The user's two roads for backups, started from the menu bar and the settings page. Each ends
// when its road does, says what happened in the context's message area, and stops quietly when
// the context goes away. Nothing of the stored data changes before the user confirms an import.

// The unsaved-changes stop, the password question, the save panel, the message.
QCoro::Task<> exportAppBackup(QPointer<QWidget> context, app::reactive::ProviderContainer& container);

// The open panel, the password (asked again after a wrong one), the confirmation, the restore,
// the message.
QCoro::Task<> importAppBackup(QPointer<QWidget> context, app::reactive::ProviderContainer& container);

}  // namespace kestrova::ui
