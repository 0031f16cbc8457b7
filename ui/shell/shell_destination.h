#pragma once

#include <QString>

#include "engine/base/enum_names.h"

namespace kestrova::ui {

// Where the shell's content area is.
enum class ShellDestination { dashboard, currentFinancials, history, solver, planWorkspace, help, settings };

inline constexpr engine::EnumNames<ShellDestination, 7> shellDestinationNames{
    "ShellDestination", {"dashboard", "currentFinancials", "history", "solver", "planWorkspace", "help", "settings"}};

// The navigation label ("Find Answers"); empty for the plan workspace, which the plan entries stand for.
QString destinationLabel(ShellDestination destination);
// The label in lower case with every run of other characters than a-z and 0-9 made one "-",
// none at either end: "help-faq".
QString labelSlug(const QString& label);

}  // namespace kestrova::ui
