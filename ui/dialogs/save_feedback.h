#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/reactive/provider_container.h"

namespace kestrova::ui {

// The message after a save: the caller's own, unless the last write stayed in this session
// because its copy to disk failed; then the session-only message.
QString saveFeedback(app::reactive::ProviderContainer& container, const QString& message);

// Shows the message in the host's window; nothing when the host has gone.
void showSaveFeedback(const QPointer<QWidget>& host, const QString& message);

}  // namespace kestrova::ui
