#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "app/reactive/provider_container.h"
#include "ui/dialogs/name_dialog.h"

namespace kestrova::ui {

// The check of a new plan's name: "Plan name is required" for a blank one, "A plan named
// "<name>" already exists" for one that a listed plan has in any letter case; empty when it may
// be used.
QString validateNewPlanName(const QString& trimmedName, const QStringList& existingNames);

// "Save as new plan": asks for the name of the plan a draft is saved into, starting from the
// draft's name with " (Copy)", checked against the plans listed now. The name, or none.
QCoro::Task<std::optional<QString>> askSaveDraftAsNewPlanName(QWidget* parent,
                                                              app::reactive::ProviderContainer& container,
                                                              const QString& planName, NameAsker ask = askForName);

}  // namespace kestrova::ui
