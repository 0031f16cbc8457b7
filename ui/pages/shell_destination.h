#pragma once

#include <QString>

#include "app/state/navigation/navigation_provider.h"

namespace kestrova::ui {

// Where the shell's content area is: the app's navigation state names it.
using app::ShellDestination;
using app::shellDestinationNames;

// The navigation label ("Find Answers"); empty for the plan workspace, which the plan entries stand for.
QString destinationLabel(ShellDestination destination);
// The label in lower case with every run of other characters than a-z and 0-9 made one "-",
// none at either end: "help-faq".
QString labelSlug(const QString& label);

}  // namespace kestrova::ui
