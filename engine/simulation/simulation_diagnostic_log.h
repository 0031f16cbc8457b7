#pragma once

#include <functional>
#include <string_view>

namespace kestrova::engine {

// Where the simulation writes a diagnostic line that is no error: the name of the logger that
// writes it, and the line. The engine has no log of its own, so whoever runs it decides where the
// lines go; an empty sink drops them.
using SimulationDiagnosticLog = std::function<void(std::string_view loggerName, std::string_view line)>;

}  // namespace kestrova::engine
